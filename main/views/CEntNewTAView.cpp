/*
 * Supplies the technologies' chart id, texts and form measures to CEntryMapView, which does the
 * loading and drawing.
 */
#include "main/views/CEntNewTAView.h"

#include "main/views/ViewTexts.h"

// A caption top other than 7 makes the caption 350 wide, not 349; the shift of -3 puts the review
// box at 259.
CEntNewTAView::CEntNewTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CEntryMapView(context, nIndex, {QStringLiteral("CHT020"), orbinal::views::text::kTechnology, QStringLiteral("Technology")},
                    orbinal::views::EntryMapForm(QStringLiteral("기술별 진입분석"), QSize(364, 342), 350, 350, 11, -3), parent) {}
