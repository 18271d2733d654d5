/*
 * Supplies the inventors' chart id, texts and form measures to CEntryMapView, which does the
 * loading and drawing.
 */
#include "main/views/CEntNewIAView.h"

#include "main/views/ViewTexts.h"

// The list is 349 wide, one unit more than the nations' list.
CEntNewIAView::CEntNewIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CEntryMapView(context, nIndex, {QStringLiteral("CHT018"), orbinal::views::text::kInventor, QStringLiteral("Inventor")},
                    orbinal::views::EntryMapForm(QStringLiteral("발명자별 진입분석"), QSize(363, 344), 348, 349, 7, -1), parent) {}
