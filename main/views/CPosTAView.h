#pragma once
// The share pie of technologies (CHT008).

#include "main/views/CShareView.h"

class CPosTAView : public orbinal::views::CShareView {
    Q_OBJECT
public:
    CPosTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
