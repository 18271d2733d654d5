/*
 * Configures the shared CCorrelationView for chart CHT025 through constructor arguments alone; the
 * class adds no behaviour of its own.
 */
#include "main/views/CCInvetorView.h"

CCInvetorView::CCInvetorView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CCorrelationView(context, nIndex, QStringLiteral("CHT025"),
                       GridForm(QSize(363, 329), QStringLiteral("발명자 상관맵"), QRect(7, 18, 349, 215), 246),
                       QStringLiteral("발명자"), QStringLiteral("의 공동발명자 리스트"), parent) {}
