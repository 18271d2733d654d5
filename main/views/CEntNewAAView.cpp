/*
 * Supplies the applicants' chart id, texts and form measures to CEntryMapView, which does the
 * loading and drawing.
 */
#include "main/views/CEntNewAAView.h"

#include "main/views/ViewTexts.h"

// The shift of -1 puts the review box at 261 instead of 262.
CEntNewAAView::CEntNewAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CEntryMapView(context, nIndex, {QStringLiteral("CHT019"), orbinal::views::text::kApplicant, QStringLiteral("Appliance")},
                    orbinal::views::EntryMapForm(QStringLiteral("출원인별 진입분석"), QSize(363, 344), 345, 348, 7, -1), parent) {}
