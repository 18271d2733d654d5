/*
 * Exercises object creation by class id against small in-process libraries. A creation call goes
 * from the runtime to the registered library functions, from there to a class table and its
 * factory, and ends in an object that counts its own references. The fixture registers the
 * libraries and initialises the calling thread before each test, and undoes both afterwards. A
 * shared counter of live objects lets the tests see whether objects are destroyed at the right
 * moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"

using namespace velt::com;

// A small server library with two classes, as a component library would be
// written, and a second library whose object creates one of the first's.
namespace testserver {

struct IGadget : IUnknown {
    virtual int answer() = 0;
};
struct IWidget : IUnknown {
    virtual std::string name() = 0;
};
struct IAssembly : IUnknown {
    virtual IGadget* part() = 0;
};

constexpr GUID CLSID_Gadget = "{3F2A1C10-8B7E-4D21-9A55-0C1D2E3F4A50}"_guid;
constexpr GUID CLSID_Widget = "{3F2A1C11-8B7E-4D21-9A55-0C1D2E3F4A51}"_guid;
constexpr GUID CLSID_Assembly = "{3F2A1C12-8B7E-4D21-9A55-0C1D2E3F4A52}"_guid;
constexpr GUID CLSID_Broken = "{3F2A1C13-8B7E-4D21-9A55-0C1D2E3F4A53}"_guid;
// Listed in no class table, so a request for it has to go unanswered by each registered library.
constexpr GUID CLSID_Nowhere = "{3F2A1C14-8B7E-4D21-9A55-0C1D2E3F4A54}"_guid;
constexpr GUID IID_IGadget = "{7A000001-1111-4222-8333-944455556666}"_guid;
// Gadget answers to this id and the next one as well as to its main id, all with the same
// interface.
constexpr GUID IID_IGadget_v0 = "{7A000002-1111-4222-8333-944455556666}"_guid;
constexpr GUID IID_IGadget_v1 = "{7A000003-1111-4222-8333-944455556666}"_guid;
constexpr GUID IID_IWidget = "{7A000004-1111-4222-8333-944455556666}"_guid;
constexpr GUID IID_IAssembly = "{7A000005-1111-4222-8333-944455556666}"_guid;

// Raised in the constructors and lowered in the destructors of the three classes below. It is
// atomic because one test also creates objects on a second thread.
std::atomic<int> gLiveObjects{0};

class Gadget : public ComObject<IGadget, IID_IGadget, IID_IGadget_v0, IID_IGadget_v1> {
public:
    Gadget() { ++gLiveObjects; }
    ~Gadget() override { --gLiveObjects; }
    int answer() override { return 42; }
};

class Widget : public ComObject<IWidget, IID_IWidget> {
public:
    Widget() { ++gLiveObjects; }
    ~Widget() override { --gLiveObjects; }
    std::string name() override { return "widget"; }
};

// Pairs each class id with the function that makes its object. The lookup function below offers
// this table to the runtime.
const ClassEntry kGadgetClasses[] = {
    {CLSID_Gadget, &createObject<Gadget>},
    {CLSID_Widget, &createObject<Widget>},
};
HRESULT GadgetsGetClassObject(const GUID& clsid, const GUID& iid, void** ppv) {
    return getClassObject(kGadgetClasses, clsid, iid, ppv);
}

class Assembly : public ComObject<IAssembly, IID_IAssembly> {
public:
    Assembly() {
        ++gLiveObjects;
        // Calls back into the runtime while the runtime is still creating this object, so a lock
        // held across construction would block here. The result is not checked: on failure m_part
        // stays null, which the test looks for.
        CoCreateInstance(CLSID_Gadget, IID_IGadget, m_part.put());
    }
    ~Assembly() override { --gLiveObjects; }
    // Lends the pointer without adding a reference, so it is good only while the assembly lives.
    IGadget* part() override { return m_part.get(); }

private:
    ComPtr<IGadget> m_part;
};

const ClassEntry kAssemblyClasses[] = {{CLSID_Assembly, &createObject<Assembly>}};
HRESULT AssembliesGetClassObject(const GUID& clsid, const GUID& iid, void** ppv) {
    return getClassObject(kAssemblyClasses, clsid, iid, ppv);
}

// Knows one class and fails to make it.
HRESULT BrokenGetClassObject(const GUID& clsid, const GUID&, void** ppv) {
    *ppv = nullptr;
    // The two codes differ in meaning: a library that does not know a class says so, while one
    // that knows it and fails reports its own error.
    return clsid == CLSID_Broken ? E_OUTOFMEMORY : CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace testserver

namespace {

using namespace testserver;

// There is no direct way to read the count, so this takes a reference and gives it back. Release
// returns what remains, which is the count before the call.
ULONG refCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

class ComRuntime : public testing::Test {
protected:
    void SetUp() override {
        registerServer("Gadgets", &GadgetsGetClassObject);
        registerServer("Assemblies", &AssembliesGetClassObject);
        registerServer("Broken", &BrokenGetClassObject);
        // Gives the test's thread one level of initialisation, which TearDown takes back.
        ASSERT_EQ(CoInitialize(), S_OK);
    }
    void TearDown() override {
        CoUninitialize();
        unregisterServer("Gadgets");
        unregisterServer("Assemblies");
        unregisterServer("Broken");
        // Smart pointers declared in a test body are gone by now, so any object still counted has
        // a reference nobody released. The counter is shared, so a leak would also upset later
        // tests.
        EXPECT_EQ(gLiveObjects.load(), 0) << "objects leaked";
    }
};

TEST_F(ComRuntime, CreatingNeedsCoInitializeOnTheCallingThread) {
    // This thread is initialised by the fixture; a new thread is not.
    std::thread other([] {
        // Starts as a non-null value so that the check below proves the call itself cleared it.
        // Other tests here use the same trick.
        void* p = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, &p), CO_E_NOTINITIALIZED);
        EXPECT_EQ(p, nullptr);

        // Initialisation is counted per thread: the first call gives S_OK and level 1, the second
        // S_FALSE and level 2. After one CoUninitialize creation still works, and after the second
        // it is refused.
        EXPECT_EQ(CoInitialize(), S_OK);
        EXPECT_EQ(CoInitialize(), S_FALSE);
        ComPtr<IGadget> g;
        EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), S_OK);
        g.reset();
        CoUninitialize();
        EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), S_OK);  // still one level left
        g.reset();
        CoUninitialize();
        EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), CO_E_NOTINITIALIZED);
        CoUninitialize();  // one too many does no harm
        // S_OK shows the surplus call did not take the level below zero, and S_FALSE would mean a
        // level was left over.
        EXPECT_EQ(CoInitialize(), S_OK);
        CoUninitialize();
    });
    other.join();
}

TEST_F(ComRuntime, EveryAliasIdGivesTheSameInterface) {
    // Creates the object under each of the three ids in turn, then asks it for all three, which
    // makes nine pairs.
    for (const GUID& asked : {IID_IGadget, IID_IGadget_v0, IID_IGadget_v1}) {
        SCOPED_TRACE(asked.toString());
        ComPtr<IGadget> gadget;
        ASSERT_EQ(CoCreateInstance(CLSID_Gadget, asked, gadget.put()), S_OK);
        EXPECT_EQ(gadget->answer(), 42);
        for (const GUID& other : {IID_IGadget, IID_IGadget_v0, IID_IGadget_v1}) {
            ComPtr<IGadget> same;
            ASSERT_EQ(gadget.as(other, same), S_OK);
            EXPECT_EQ(same.get(), gadget.get());
        }
        // By the rules of COM, asking one object for IUnknown must give the same pointer each
        // time, since callers compare these pointers to tell objects apart.
        ComPtr<IUnknown> identity1, identity2;
        ASSERT_EQ(gadget.as(IID_IUnknown, identity1), S_OK);
        ASSERT_EQ(gadget.as(IID_IUnknown, identity2), S_OK);
        EXPECT_EQ(identity1, identity2);
    }
}

struct FailureCase {
    const char* name;
    GUID clsid;
    GUID iid;
    HRESULT expected;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// ComRuntime is already a testing::Test, so only the parameter interface is added. Deriving from
// TestWithParam as well would bring in a second Test base.
class ComRuntimeFailure : public ComRuntime, public testing::WithParamInterface<FailureCase> {};

TEST_P(ComRuntimeFailure, ReportsAndHandsOutNothing) {
    const FailureCase& c = GetParam();
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CoCreateInstance(c.clsid, c.iid, &p), c.expected);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(gLiveObjects.load(), 0);  // an object made for a missing interface is gone again
}

// The codes tell the stages apart. No library knows the first class, the next two are found but
// lack the interface, and in the last the library's own error must come through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ComRuntimeFailure,
                         testing::Values(FailureCase{"UnknownClass", CLSID_Nowhere, IID_IGadget, REGDB_E_CLASSNOTREG},
                                         FailureCase{"GadgetAskedForWidget", CLSID_Gadget, IID_IWidget, E_NOINTERFACE},
                                         FailureCase{"WidgetAskedForGadgetAlias", CLSID_Widget, IID_IGadget_v0,
                                                     E_NOINTERFACE},
                                         FailureCase{"LibraryFails", CLSID_Broken, IID_IGadget, E_OUTOFMEMORY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComRuntime, NullOutPointerIsRefused) {
    EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, nullptr), E_POINTER);
    ComPtr<IGadget> g;
    ASSERT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), S_OK);
    EXPECT_EQ(g->QueryInterface(IID_IGadget, nullptr), E_POINTER);
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(g->QueryInterface(IID_IWidget, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST_F(ComRuntime, OneNewObjectPerCall) {
    ComPtr<IGadget> a, b;
    ASSERT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, a.put()), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget_v0, b.put()), S_OK);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(gLiveObjects.load(), 2);
    // A count of 1 means the creation path released the references it took for itself, leaving
    // just the caller's.
    EXPECT_EQ(refCount(a.get()), 1u);
    EXPECT_EQ(refCount(b.get()), 1u);
    a.reset();
    EXPECT_EQ(gLiveObjects.load(), 1);
    b.reset();
    EXPECT_EQ(gLiveObjects.load(), 0);
}

TEST_F(ComRuntime, ObjectLivesUntilTheLastRelease) {
    void* raw = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Widget, IID_IWidget, &raw), S_OK);
    auto* w = static_cast<IWidget*>(raw);
    // The count goes from 1 at creation to 2 here and 3 after QueryInterface. The three releases
    // then give 2, 1 and 0, and only the last one destroys the object.
    EXPECT_EQ(w->AddRef(), 2u);
    void* again = nullptr;
    ASSERT_EQ(w->QueryInterface(IID_IWidget, &again), S_OK);  // takes a reference too
    EXPECT_EQ(again, raw);
    EXPECT_EQ(w->Release(), 2u);
    EXPECT_EQ(w->Release(), 1u);
    EXPECT_EQ(gLiveObjects.load(), 1);
    EXPECT_EQ(w->name(), "widget");
    EXPECT_EQ(w->Release(), 0u);
    EXPECT_EQ(gLiveObjects.load(), 0);
}

TEST_F(ComRuntime, AnObjectMayCreateObjectsWhileBeingCreated) {
    ComPtr<IAssembly> assembly;
    ASSERT_EQ(CoCreateInstance(CLSID_Assembly, IID_IAssembly, assembly.put()), S_OK);
    ASSERT_NE(assembly->part(), nullptr);
    EXPECT_EQ(assembly->part()->answer(), 42);
    // The assembly and the gadget it made; releasing the assembly releases its part too.
    EXPECT_EQ(gLiveObjects.load(), 2);
}

TEST_F(ComRuntime, UnregisteredLibraryNoLongerCreates) {
    unregisterServer("Gadgets");
    ComPtr<IGadget> g;
    EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), REGDB_E_CLASSNOTREG);
    registerServer("Gadgets", &GadgetsGetClassObject);
    registerServer("Gadgets", &GadgetsGetClassObject);  // again: replaces, does not add
    EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), S_OK);
    g.reset();
    // One call is enough although the name was registered twice. TearDown then unregisters it once
    // more, so removing an absent name must be harmless.
    unregisterServer("Gadgets");
    EXPECT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, g.put()), REGDB_E_CLASSNOTREG);
}

TEST_F(ComRuntime, RegisteringNoFunctionIsRefused) {
    EXPECT_THROW(registerServer("Nothing", nullptr), std::invalid_argument);
}

TEST_F(ComRuntime, ClassTableAnswersOnlyItsClassesWithFactories) {
    // This calls the library function directly, without the runtime, to see what a class table
    // itself answers.
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(GadgetsGetClassObject(CLSID_Assembly, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    // The class is known, but a table hands out factories and not objects, so asking for the
    // object's own interface fails.
    EXPECT_EQ(GadgetsGetClassObject(CLSID_Gadget, IID_IGadget, &p), E_NOINTERFACE);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(GadgetsGetClassObject(CLSID_Widget, IID_IClassFactory, factory.put()), S_OK);
    ComPtr<IWidget> w1, w2;
    ASSERT_EQ(factory->CreateInstance(IID_IWidget, w1.put()), S_OK);
    ASSERT_EQ(factory->CreateInstance(IID_IWidget, w2.put()), S_OK);
    EXPECT_NE(w1.get(), w2.get());
    EXPECT_EQ(w1->name(), "widget");
}

TEST_F(ComRuntime, ComPtrKeepsTheCountRight) {
    ComPtr<IGadget> a;
    ASSERT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, a.put()), S_OK);
    IGadget* raw = a.get();
    {
        ComPtr<IGadget> copy = a;
        EXPECT_EQ(refCount(raw), 2u);
        ComPtr<IGadget> moved = std::move(copy);
        // Reading the moved-from pointer is deliberate: it must be null, or the reference would be
        // released twice.
        EXPECT_EQ(copy.get(), nullptr);
        EXPECT_EQ(refCount(raw), 2u);
        ComPtr<IGadget> fromRaw(raw);  // takes a reference of its own
        EXPECT_EQ(refCount(raw), 3u);
        fromRaw = moved;  // assigning the same object keeps the count
        EXPECT_EQ(refCount(raw), 3u);
    }
    // The three pointers of the inner block are gone, leaving the reference held by a.
    EXPECT_EQ(refCount(raw), 1u);

    ComPtr<IGadget> other;
    ASSERT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, other.put()), S_OK);
    EXPECT_EQ(gLiveObjects.load(), 2);
    ASSERT_EQ(CoCreateInstance(CLSID_Gadget, IID_IGadget, other.put()), S_OK);  // put() lets the old one go
    EXPECT_EQ(gLiveObjects.load(), 2);

    // detach gives up the pointer without releasing it, so whoever receives it owes one Release.
    // attach takes over that duty without adding a reference, hence the count of 1.
    IGadget* detached = other.detach();
    EXPECT_EQ(other.get(), nullptr);
    ComPtr<IGadget> adopted = ComPtr<IGadget>::attach(detached);  // no extra reference
    EXPECT_EQ(refCount(detached), 1u);
    adopted.reset();
    EXPECT_EQ(gLiveObjects.load(), 1);
}

}  // namespace
