#include "extract/office_session.h"

#include "core/globals.h"
#include "core/office_probe.h"

namespace ai {
namespace {

constexpr int kDisableMacros = 3;  // msoAutomationSecurityForceDisable

constexpr double kPowerPointWaitSeconds = 30;

// All threads drive the same PowerPoint. Left to themselves, one would switch macros back on, or
// quit, just as another opens its file. The wait has a limit because a dialogue, such as the
// question for a password, can hold the other thread for good. False when it runs out, and then
// `action` has not run.
bool alone_with_powerpoint(const std::function<void()>& action) {
  const py::object lock = globals::kPowerPointLock.get();
  const bool acquired = truthy(lock.attr("acquire")("timeout"_a = kPowerPointWaitSeconds));
  if (!acquired) return false;
  finally(action, [&] { lock.attr("release")(); });
  return true;
}

}  // namespace

std::optional<Blocks> OfficeSession::read(OfficeProgram program, const Text& path,
                                          const Reader& reader, FailureLine failure,
                                          log::Level level) {
  if (!has_office_automation()) return std::nullopt;
  OfficeSession session(program, failure, level);
  Blocks blocks;
  const auto open_and_read = [&] {
    session.open(path);
    blocks = reader(session.document_);
  };
  finally([&] { session.step(open_and_read); }, [&] { session.end(); });
  if (session.failed_) return std::nullopt;
  return blocks;
}

void OfficeSession::create_lock() { globals::kPowerPointLock.set(make_lock()); }

// An error is logged at once and not kept: its traceback holds automation objects, and none of
// those may outlive COM.
void OfficeSession::step(const std::function<void()>& action) {
  attempt(action, [this](const Error& error) {
    if (!std::exchange(failed_, true)) level_(failure_, error);
  });
}

void OfficeSession::open(const Text& path) {
  const py::object com = import_module("pythoncom");
  const py::object client = import_module("win32com.client");
  com.attr("CoInitialize")();
  com_ = com;
  switch (program_) {
    case OfficeProgram::Word:
      return open_in_own_process(
          client, {.com_class = "Word.Application", .collection = "Documents"}, path);
    case OfficeProgram::Excel:
      return open_in_own_process(
          client, {.com_class = "Excel.Application", .collection = "Workbooks"}, path);
    case OfficeProgram::PowerPoint:
      if (!alone_with_powerpoint([&] { open_in_powerpoint(client, path); })) {
        raise(PyExc_TimeoutError, "PowerPoint 正忙于处理另一个文件");
      }
      return;
  }
}

void OfficeSession::open_in_own_process(const py::object& client, OwnProcess program,
                                        const Text& path) {
  application_ = client.attr("DispatchEx")(program.com_class);
  application_.attr("Visible") = false;
  application_.attr("AutomationSecurity") = kDisableMacros;
  document_ = application_.attr(program.collection).attr("Open")(path);
}

void OfficeSession::open_in_powerpoint(const py::object& client, const Text& path) {
  application_ = client.attr("Dispatch")("PowerPoint.Application");
  const py::object users_setting = application_.attr("AutomationSecurity");
  application_.attr("AutomationSecurity") = kDisableMacros;
  finally(
      [&] {
        const py::object presentations = application_.attr("Presentations");
        document_ = presentations.attr("Open")(path, "ReadOnly"_a = true, "Untitled"_a = true,
                                               "WithWindow"_a = false);
      },
      [&] { application_.attr("AutomationSecurity") = users_setting; });
}

void OfficeSession::close() {
  if (program_ == OfficeProgram::PowerPoint) {
    document_.attr("Close")();
  } else {
    document_.attr("Close")(/*SaveChanges=*/false);
  }
  document_ = {};
}

// Should another thread keep PowerPoint busy, it is left running, and what was read still counts.
void OfficeSession::quit() {
  if (program_ == OfficeProgram::PowerPoint) {
    alone_with_powerpoint([this] {
      if (!has_other_presentations()) application_.attr("Quit")();
    });
  } else {
    application_.attr("Quit")();
  }
}

bool OfficeSession::has_other_presentations() const {
  const py::object presentations = application_.attr("Presentations");
  const Int count = to_int(presentations.attr("Count"));
  if (count == 1 && document_) return !presentations(1).equal(document_);
  return count > 0;
}

void OfficeSession::end() {
  if (document_) step([this] { close(); });
  if (application_) step([this] { quit(); });
  document_ = {};
  application_ = {};
  if (com_) step([this] { com_.attr("CoUninitialize")(); });
}

}  // namespace ai
