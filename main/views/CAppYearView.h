#pragma once
// The applicant-by-year matrix (CHT035): each applicant as a merged heading
// over the rows of its patents, each patent's number in its year's column.

#include "main/views/CMatrixView.h"

class CAppYearView : public orbinal::views::CMatrixView {
    Q_OBJECT
public:
    CAppYearView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
