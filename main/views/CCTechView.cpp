/*
 * Configures the shared CCorrelationView for chart CHT027; unlike a translated title, the two list
 * texts passed here are English literals.
 */
#include "main/views/CCTechView.h"

CCTechView::CCTechView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CCorrelationView(context, nIndex, QStringLiteral("CHT027"),
                       GridForm(QSize(363, 307), QStringLiteral("기술 상관맵"), QRect(7, 23, 349, 191), 224),
                       QStringLiteral("Technology"), QStringLiteral("Technology List"), parent) {}
