#pragma once
// A tree-menu dialog over a form class F that is opened modally with the
// subject: each opening makes a fresh form, gives it lngSubjectId (and
// intTabIndex when F has one), shows it and destroys it once it has closed,
// so nothing of one opening lingers into the next. F is a form of a dialog
// family (velt::forms::Form with a public lngSubjectId); the core names no
// form, so the family's registration line instantiates this:
//   registry.add(kFrmXxx, [] { return std::make_unique<ModalFormDialog<frmXxx>>(); });
// GUI thread.

#include "datamgr/core/tree/TreeMenuDialog.h"

#include <cstdint>
#include <memory>

namespace velt::mgr {

template <class F>
class ModalFormDialog final : public TreeMenuDialog {
public:
    void setSubjectId(std::int32_t lngSubjectId) override { m_subjectId = lngSubjectId; }
    void setTabIndex(std::int16_t intTabIndex) override { m_tabIndex = intTabIndex; }
    void show(int modal) override {
        auto form = std::make_unique<F>();
        form->lngSubjectId = m_subjectId;
        if constexpr (requires { form->intTabIndex = m_tabIndex; }) form->intTabIndex = m_tabIndex;
        form->Show(modal);
    }

private:
    std::int32_t m_subjectId = 0;
    std::int16_t m_tabIndex = 1;
};

}  // namespace velt::mgr
