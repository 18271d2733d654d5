/*
 * Consists of a constructor handing chart id, grid layout and two numbers to CMatrixView, adding
 * no behaviour.
 */
#include "main/views/CAppYearView.h"

CAppYearView::CAppYearView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CMatrixView(context, nIndex, QStringLiteral("CHT035"),
                  GridForm(QSize(363, 347), QStringLiteral("기술*출원인 리포트"), QRect(7, 35, 349, 215), 264), 2600,
                  2000, parent) {}
