#pragma once
// The applicant correlation map (CHT026): applicants who share applications,
// with the partner list of an applicant's co-applicants.

#include "main/views/CCorrelationView.h"

class CCApplyView : public orbinal::views::CCorrelationView {
    Q_OBJECT
public:
    CCApplyView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
