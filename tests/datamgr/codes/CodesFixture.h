#pragma once
// A top-level subject "기술" (root) with a child and a grandchild, and another
// top-level subject; the forms of the codes family opened on them without a
// screen (Load), their message boxes answered by the fixture's script.

#include "platform/forms/Testing.h"
#include "tests/support/DataManagerTest.h"
#include "tests/support/FormPicture.h"

#include "platform/forms/Form.h"

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

namespace velt::mgr::codes::test {

using velt::testsupport::renderForm;

class CodesTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        root = addSubject("기술", 1);
        child = addSubject("하위", root);
        grandchild = addSubject("손자", child);
        other = addSubject("다른 주제", 1);
        // The tests of the code tables bring the countries they use; a new
        // database's own list would stand in their rows.
        db().execute("DELETE FROM Country");
    }

    // Opens form F for the subject as the dispatcher would, without a screen.
    template <class F>
    std::unique_ptr<F> open(std::int32_t subject) {
        auto form = std::make_unique<F>();
        form->lngSubjectId = subject;
        form->Load();
        return form;
    }

    // Makes every insert into the table fail, as a full disk or a lock would.
    void failInsertsInto(const std::string& table) {
        db().execute("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    }
    void failDeletesFrom(const std::string& table) {
        db().execute("CREATE TRIGGER faild_" + table + " BEFORE DELETE ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    }

    std::int32_t root = 0;
    std::int32_t child = 0;
    std::int32_t grandchild = 0;
    std::int32_t other = 0;
};

}  // namespace velt::mgr::codes::test
