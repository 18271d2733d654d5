#pragma once
// Pictures of forms rendered offscreen, for looking at dialogs by eye.
// When VELT_PICTURE_DIR names a folder, each picture is also saved there as
// <name>.png; otherwise it is only returned to the test.
#include <QImage>
#include <QString>
#include <cstdlib>

namespace velt::testsupport {

// Saves a picture under VELT_PICTURE_DIR when that is set; true when it is
// not set or the file was written.
inline bool savePicture(const QImage& picture, const char* name) {
    const char* folder = std::getenv("VELT_PICTURE_DIR");
    if (!folder)
        return true;
    return picture.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) +
                        QLatin1String(".png"));
}

// Shows a form (a forms-runtime form or any widget with Show()) and grabs it.
template <class FormT>
QImage renderForm(FormT& form, const char* name) {
    form.Show();
    const QImage picture = form.grab().toImage();
    savePicture(picture, name);
    return picture;
}

}  // namespace velt::testsupport
