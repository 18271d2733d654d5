/*
 * Configures the shared CCorrelationView for chart CHT026 purely through constructor arguments:
 * chart id, form geometry, heading and list-title ending.
 */
#include "main/views/CCApplyView.h"

CCApplyView::CCApplyView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CCorrelationView(context, nIndex, QStringLiteral("CHT026"),
                       GridForm(QSize(363, 314), QStringLiteral("출원인 상관맵"), QRect(7, 23, 349, 197), 231),
                       QStringLiteral("출원인"), QStringLiteral("의 공동출원인 리스트"), parent) {}
