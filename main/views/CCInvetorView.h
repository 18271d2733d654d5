#pragma once
// The inventor correlation map (CHT025): inventors who share patents, with
// the partner list of an inventor's co-inventors.

#include "main/views/CCorrelationView.h"

class CCInvetorView : public orbinal::views::CCorrelationView {
    Q_OBJECT
public:
    CCInvetorView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
