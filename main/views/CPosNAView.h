#pragma once
// The share pie of countries (CHT005).

#include "main/views/CShareView.h"

class CPosNAView : public orbinal::views::CShareView {
    Q_OBJECT
public:
    CPosNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
