#pragma once
#include "platform/forms/Control.h"

#include <QGroupBox>

namespace velt::forms {

// A frame with a caption that holds other controls; controls placed in it
// take its top-left corner as origin. Option buttons inside one frame are
// one group.
class Frame : public Control<QGroupBox> {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);

    std::string Caption() const;
    void setCaption(const std::string& caption);
};

}  // namespace velt::forms
