#pragma once
// The share pie of inventors (CHT006).

#include "main/views/CShareView.h"

class CPosIAView : public orbinal::views::CShareView {
    Q_OBJECT
public:
    CPosIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
