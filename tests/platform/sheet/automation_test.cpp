// The automation layer: class registry, late-bound calls and their errors, references.

#include <gtest/gtest.h>

#include <array>

#include "server_session.h"
#include "sheet/dispids.h"
#include "test_workbooks.h"

namespace {

using sheet::AutomationError;
using sheet::ClassId;
using sheet::ClassRegistry;
using sheet::Dispatch;
using sheet::HResult;
using sheet::Ref;
using sheet::Variant;
namespace hr = sheet::hr;

// A server whose one member fails as configured; counts its live instances.
class FakeServer : public Dispatch {
 public:
  // Counts constructions less destructions over the whole test process, so a reference left over
  // in one test would also upset the counts checked in another.
  static inline int live = 0;
  HResult result = hr::kOk;
  sheet::ExceptionInfo exception;

  FakeServer() { ++live; }
  ~FakeServer() override { --live; }
  // The identifier, kind and arguments are ignored; `result` alone decides. Success fills `out`
  // with 7, kException copies `exception` into `info`, and any other code leaves both untouched,
  // as a server does that fails without error information.
  HResult Invoke(sheet::DispId, sheet::InvokeKind, std::span<const Variant>, Variant* out,
                 sheet::ExceptionInfo* info) override {
    if (result == hr::kException) *info = exception;
    if (result == hr::kOk) *out = Variant(int32_t{7});
    return result;
  }
};

// Dereferenced without a check, so the text must stay one that Parse accepts. Tests that register
// this class unregister it again, because CreatesOnlyInRegisteredServerKinds expects it to be
// unknown.
const ClassId kFakeClass = *ClassId::Parse("{00000000-1111-2222-3333-444455556666}");

TEST(ClassIdTest, ReadsAndWritesTheBracedForm) {
  const auto id = ClassId::Parse("{7d3a94c2-5e1b-4f08-9a6c-2b8e41d0f5a3}");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->ToString(), "{7D3A94C2-5E1B-4F08-9A6C-2B8E41D0F5A3}");
  // Each text breaks the form in one way: nothing at all, empty braces, no braces, a last group
  // two digits short, a plus sign for a hyphen, and G as a digit.
  for (const char* bad : {"", "{}", "7D3A94C2-5E1B-4F08-9A6C-2B8E41D0F5A3",
                          "{7D3A94C2-5E1B-4F08-9A6C-2B8E41D0F5A}",
                          "{7D3A94C2+5E1B-4F08-9A6C-2B8E41D0F5A3}",
                          "{7D3A94C2-5E1B-4F08-9A6C-2B8E41D0F5AG}"}) {
    EXPECT_FALSE(ClassId::Parse(bad)) << bad;
  }
}

TEST(ClassRegistryTest, FindsClassesByProgramOrClassIdentifier) {
  ClassRegistry& registry = ClassRegistry::Instance();
  ClassId found;
  ASSERT_EQ(registry.ClassIdFromText("Excel.Application", found), hr::kOk);
  EXPECT_EQ(found, sheet::SpreadsheetServerClassId());
  ASSERT_EQ(registry.ClassIdFromText("excel.application", found), hr::kOk);
  EXPECT_EQ(found, sheet::SpreadsheetServerClassId());
  ASSERT_EQ(registry.ClassIdFromText(sheet::SpreadsheetServerClassId().ToString(), found),
            hr::kOk);
  EXPECT_EQ(found, sheet::SpreadsheetServerClassId());
  EXPECT_EQ(registry.ClassIdFromText("Word.Application", found), hr::kInvalidClassString);
  // Braces around a registered program identifier do not make it a class identifier, nor is the
  // name inside them looked up.
  EXPECT_EQ(registry.ClassIdFromText("{Excel.Application}", found), hr::kInvalidClassString);
}

TEST(ClassRegistryTest, CreatesOnlyInRegisteredServerKinds) {
  ClassRegistry& registry = ClassRegistry::Instance();
  Ref<Dispatch> instance;
  EXPECT_EQ(registry.CreateInstance(kFakeClass, sheet::server_kind::kAny, instance),
            hr::kClassNotRegistered);
  // This class is registered, but not for the kind asked for; the caller gets the same code as for
  // an unknown class.
  EXPECT_EQ(registry.CreateInstance(sheet::SpreadsheetServerClassId(),
                                    sheet::server_kind::kRemoteServer, instance),
            hr::kClassNotRegistered);
  EXPECT_FALSE(instance);
  EXPECT_EQ(registry.CreateInstance(sheet::SpreadsheetServerClassId(), 23, instance), hr::kOk);
  EXPECT_TRUE(instance);
}

TEST(ClassRegistryTest, AnotherServerTakesThePlaceOfTheProgramIdentifier) {
  ClassRegistry& registry = ClassRegistry::Instance();
  // The registry is shared by all tests in the process. Registering a second class under a program
  // identifier already taken redirects that name to the new class.
  registry.Register({kFakeClass, "Excel.Application", sheet::server_kind::kLocalServer,
                     [](Ref<Dispatch>& instance) {
                       instance = Ref<Dispatch>(new FakeServer());
                       return hr::kOk;
                     }});
  {
    // The inner block ends the life of `app`, which holds the only reference to the fake server,
    // so `live` falls from 1 to 0 before the class is unregistered.
    sheet::Application app;
    ASSERT_EQ(app.Create("Excel.Application"), hr::kOk);
    EXPECT_EQ(FakeServer::live, 1);
  }
  EXPECT_EQ(FakeServer::live, 0);
  EXPECT_TRUE(registry.Unregister(kFakeClass));
  sheet::Application app;
  // Removing the fake class does not bring back the server that held the name before; the name is
  // now unknown.
  EXPECT_EQ(app.Create("Excel.Application"), hr::kInvalidClassString);
  EXPECT_FALSE(app.HasObject());
  // Gives the name back to the spreadsheet server. Without this, later tests in the same process
  // could not create it.
  sheet::RegisterSpreadsheetServer();
  EXPECT_EQ(app.Create("Excel.Application"), hr::kOk);
}

TEST(ClassRegistryTest, AFailingFactoryGivesItsCode) {
  ClassRegistry& registry = ClassRegistry::Instance();
  // The factory returns its code without setting an instance; Create must hand on that code
  // unchanged and stay without an object.
  registry.Register({kFakeClass, "Fake.Failing", sheet::server_kind::kAny,
                     [](Ref<Dispatch>&) { return hr::kServerExecFailure; }});
  sheet::Application app;
  EXPECT_EQ(app.Create("Fake.Failing"), hr::kServerExecFailure);
  EXPECT_FALSE(app.HasObject());
  registry.Unregister(kFakeClass);
}

// `result` is what Invoke returns and `exceptionCode` the code inside the error information;
// `thrown` and `hasInfo` are what the caught AutomationError must show.
struct CallCase {
  const char* name;
  HResult result;
  HResult exceptionCode;
  HResult thrown;
  bool hasInfo;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CallCase; failures then show the name instead of raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class CallErrorTest : public testing::TestWithParam<CallCase> {};

TEST_P(CallErrorTest, CarriesTheCodeAndTheServersErrorInformation) {
  const CallCase& c = GetParam();
  Ref<FakeServer> server(new FakeServer());
  server->result = c.result;
  // Set in every case, though the fake passes it on only with kException; in PlainFailure source
  // and description must therefore come out empty.
  server->exception = {c.exceptionCode, "Quelle", "Beschreibung"};
  try {
    sheet::Call(Ref<Dispatch>(server), 1, sheet::InvokeKind::Method);
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.Code(), c.thrown);
    EXPECT_EQ(error.HasErrorInfo(), c.hasInfo);
    EXPECT_EQ(error.Source(), c.hasInfo ? "Quelle" : "");
    EXPECT_EQ(error.Description(), c.hasInfo ? "Beschreibung" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallErrorTest,
    testing::Values(
        CallCase{"ExceptionWithCode", hr::kException, hr::kSheetFailure, hr::kSheetFailure, true},
        CallCase{"ExceptionWithoutCode", hr::kException, hr::kOk, hr::kException, true},
        CallCase{"PlainFailure", hr::kMemberNotFound, hr::kOk, hr::kMemberNotFound, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CallTest, AnEmptyObjectGivesAnInvalidPointer) {
  const sheet::Workbook none;
  try {
    // The default-constructed workbook holds no object, so the call has no server to reach and
    // must throw instead of following a null reference.
    none.Activate();
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(static_cast<uint32_t>(error.Code()), 0x80004003u);
    EXPECT_FALSE(error.HasErrorInfo());
  }
}

TEST(RefTest, CountsReferencesAndReleasesTheLastOne) {
  {
    Ref<FakeServer> first(new FakeServer());
    EXPECT_EQ(first->RefCount(), 1u);
    Ref<Dispatch> second = first;
    EXPECT_EQ(first->RefCount(), 2u);
    // The converted temporary is gone at the end of the statement, so only the variant's own
    // reference remains: `first`, `second` and `held` make 3.
    Variant held{Ref<Dispatch>(first)};
    EXPECT_EQ(first->RefCount(), 3u);
    // Moving hands the reference over without counting: `first`, `held` and `moved` still make 3,
    // and `second` is left empty.
    Ref<Dispatch> moved = std::move(second);
    EXPECT_EQ(first->RefCount(), 3u);
    EXPECT_FALSE(second);
  }
  EXPECT_EQ(FakeServer::live, 0);
}

// Late binding rejects calls that do not follow a member's argument list.
TEST(LateBindingTest, ChecksArgumentsAsLateBindingDoes) {
  sheet_test::TempFolder folder;
  const std::string path = sheet_test::WriteStandardTemplate(folder);
  sheet::Application app;
  ASSERT_EQ(app.Create(sheet::kProgramId), hr::kOk);
  const Ref<Dispatch> workbooks = app.GetWorkbooks().Object();
  // Turns a thrown error into its code, so each refused call can be checked in one line; kOk means
  // that nothing was thrown.
  auto code = [](const Ref<Dispatch>& object, sheet::DispId id, sheet::InvokeKind kind,
                 std::span<const Variant> args) {
    try {
      sheet::Call(object, id, kind, args);
      return hr::kOk;
    } catch (const AutomationError& error) {
      return error.Code();
    }
  };
  // The count itself is checked: 14 arguments are too many for kOpen even though 13 of them are
  // only marked as missing.
  std::array<Variant, 14> tooMany;
  tooMany.fill(Variant(sheet::Missing{}));
  tooMany[0] = Variant(path);
  EXPECT_EQ(code(workbooks, sheet::dispid::kOpen, sheet::InvokeKind::Method, tooMany),
            hr::kBadParamCount);
  // One argument is passed, so the count is acceptable, but the marker stands in the place of the
  // path, which may not be left out.
  const Variant missing{sheet::Missing{}};
  EXPECT_EQ(code(workbooks, sheet::dispid::kOpen, sheet::InvokeKind::Method, {&missing, 1}),
            hr::kParamNotOptional);
  const Variant number{int32_t{3}};
  EXPECT_EQ(code(workbooks, sheet::dispid::kOpen, sheet::InvokeKind::Method, {&number, 1}),
            hr::kTypeMismatch);
  EXPECT_EQ(code(workbooks, 0x7777, sheet::InvokeKind::Method, {}), hr::kMemberNotFound);

  const sheet::Workbook book = app.GetWorkbooks().Open(path);
  // The count of 1 also shows that none of the refused calls above left a workbook open.
  EXPECT_EQ(app.GetWorkbooks().GetCount(), 1);
  const sheet::Worksheet sheet = book.GetActiveSheet();
  EXPECT_EQ(code(sheet.Object(), sheet::dispid::kName, sheet::InvokeKind::PropertyPut,
                 {&number, 1}),
            hr::kTypeMismatch);
  // The member exists, but only as a property; called as a method it gives the same code as an
  // unknown identifier.
  EXPECT_EQ(code(sheet.Object(), sheet::dispid::kName, sheet::InvokeKind::Method, {}),
            hr::kMemberNotFound);
  // A number as a range is not refused as a wrong type, unlike the name above; the failure comes
  // as the sheet's own error code.
  EXPECT_EQ(code(sheet.Object(), sheet::dispid::kRange, sheet::InvokeKind::PropertyGet,
                 {&number, 1}),
            hr::kSheetFailure);
  app.Quit();
}

}  // namespace
