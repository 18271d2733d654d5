/*
 * Configures the shared CRankingView for chart CHT002 through constructor arguments: a form size,
 * seven rectangles that all fit inside its 363 by 295, and kInventor.
 */
#include "main/views/CCharAnalysis2View.h"

#include "main/views/ViewTexts.h"

CCharAnalysis2View::CCharAnalysis2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRankingView(context, nIndex, QStringLiteral("CHT002"),
                   {QSize(363, 295), QRect(6, 6, 350, 193), QRect(7, 204, 148, 8), QRect(7, 212, 349, 36), QRect(7, 252, 159, 9), QRect(187, 251, 160, 9), QRect(7, 261, 168, 27), QRect(185, 261, 168, 27)},
                   orbinal::views::text::kInventor, parent) {}
