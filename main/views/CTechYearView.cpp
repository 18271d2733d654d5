/*
 * Sets up the matrix base with chart CHT033, its form geometry and its Korean title.
 */
#include "main/views/CTechYearView.h"

CTechYearView::CTechYearView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CMatrixView(context, nIndex, QStringLiteral("CHT033"),
                  GridForm(QSize(363, 348), QStringLiteral("기술*연도 리포트"), QRect(7, 35, 348, 215), 264), 600, 2000,
                  parent) {}
