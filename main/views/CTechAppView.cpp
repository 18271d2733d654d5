/*
 * Sets up the matrix base with chart CHT034, its form geometry and its Korean title.
 */
#include "main/views/CTechAppView.h"

CTechAppView::CTechAppView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CMatrixView(context, nIndex, QStringLiteral("CHT034"),
                  GridForm(QSize(364, 347), QStringLiteral("기술*출원인 리포트"), QRect(7, 35, 350, 215), 264), 600,
                  2600, parent) {}
