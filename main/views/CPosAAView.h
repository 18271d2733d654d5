#pragma once
// The share pie of applicants (CHT007).

#include "main/views/CShareView.h"

class CPosAAView : public orbinal::views::CShareView {
    Q_OBJECT
public:
    CPosAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
