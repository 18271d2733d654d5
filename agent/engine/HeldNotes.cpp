#include "agent/engine/HeldNotes.h"

#include "agent/engine/GuiThread.h"
#include "platform/base/LineEscapes.h"
#include "platform/base/WorkingFolder.h"
#include "platform/forms/MsgBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace velt::agent {

namespace {

// Notes posted to the user-interface thread and not yet shown, by number:
// the end keeps those its thread never came to.
std::mutex s_mutex;
std::map<std::uint64_t, HeldNote> s_unshown;
std::uint64_t s_next = 0;

std::filesystem::path NotesFile() {
    return velt::workingFolder() / kHeldNotesFileName;
}

// Whether a message box appeared on screen while it watches (on the
// user-interface thread): the box of a note, shown there and then.
class BoxAppearance : public QObject {
public:
    BoxAppearance() {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    ~BoxAppearance() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }
    BoxAppearance(const BoxAppearance&) = delete;
    BoxAppearance& operator=(const BoxAppearance&) = delete;
    bool Appeared() const { return m_appeared; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->inherits("QMessageBox")) m_appeared = true;
        return false;
    }

private:
    bool m_appeared = false;
};

}  // namespace

void HoldNote(const HeldNote& note) {
    std::lock_guard lock(s_mutex);
    try {
        std::ofstream out(NotesFile(), std::ios::binary | std::ios::app);
        out << note.buttons << '\t' << velt::EscapeLineField(note.text) << '\n';
    } catch (const std::exception&) {
        // No working folder: the end goes on without the note.
    }
}

std::vector<HeldNote> TakeHeldNotes() {
    std::vector<HeldNote> notes;
    std::lock_guard lock(s_mutex);
    std::filesystem::path file;
    try {
        file = NotesFile();
    } catch (const std::exception&) {
        return notes;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return notes;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        HeldNote note;
        try {
            note.buttons = std::stoi(line.substr(0, tab));
        } catch (const std::exception&) {
            continue;
        }
        note.text = velt::UnescapeLineField(line.substr(tab + 1));
        notes.push_back(std::move(note));
    }
    in.close();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return notes;
}

void TellUserLater(const std::string& text, int buttons) {
    if (velt::forms::boxesRefusedFromNow()) {
        HoldNote({text, buttons});
        return;
    }
    std::uint64_t number = 0;
    {
        std::lock_guard lock(s_mutex);
        number = ++s_next;
        s_unshown.emplace(number, HeldNote{text, buttons});
    }
    PostToGuiThread([number] {
        HeldNote note;
        {
            std::lock_guard lock(s_mutex);
            auto it = s_unshown.find(number);
            // Kept for the next start already.
            if (it == s_unshown.end()) return;
            note = std::move(it->second);
            s_unshown.erase(it);
        }
        // Once the end has begun the box is refused and the note kept
        // (TellRefusedBoxLater). A note whose box appeared is given,
        // answered or not: it is never kept for the next start, which would
        // show it a second time (a box still up at a logout). One the end
        // kept from appearing at all is kept.
        const bool refused = velt::forms::boxesRefusedFromNow();
        BoxAppearance appearance;
        try {
            velt::forms::MsgBox(note.text, note.buttons);
        } catch (...) {
            if (!appearance.Appeared()) HoldNote(note);
            throw;
        }
        if (!refused && !appearance.Appeared() && velt::forms::boxesRefusedFromNow()) HoldNote(note);
    });
}

void HoldUnshownNotes() {
    std::map<std::uint64_t, HeldNote> unshown;
    {
        std::lock_guard lock(s_mutex);
        unshown.swap(s_unshown);
    }
    for (const auto& [number, note] : unshown) HoldNote(note);
}

void TellRefusedBoxLater(const std::string& prompt, int buttons, const std::string&) {
    // The question's buttons mean nothing later: what it said is told.
    TellUserLater(prompt, (buttons & 0x70) | velt::forms::vbOKOnly);
}

}  // namespace velt::agent
