/*
 * Supplies the nations' chart id, texts and form measures to CEntryMapView, which does the loading
 * and drawing.
 */
#include "main/views/CEntNewNAView.h"

#include "main/views/ViewTexts.h"

// With a shift of 0 the review box stays at 262.
CEntNewNAView::CEntNewNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CEntryMapView(context, nIndex, {QStringLiteral("CHT017"), orbinal::views::text::kNation, QStringLiteral("Nation")},
                    orbinal::views::EntryMapForm(QStringLiteral("국가별 진입분석"), QSize(363, 345), 348, 348, 7, 0), parent) {}
