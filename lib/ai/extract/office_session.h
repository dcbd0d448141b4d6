#pragma once

#include "extract/chain.h"

namespace ai {

enum class OfficeProgram { Word, Excel, PowerPoint };

// One file, open in Microsoft Office through COM on the calling thread. The file's macros do not
// run, nothing is saved, and the user's own Office is left as it was: Word and Excel get a hidden
// process of their own, and PowerPoint, which has only one, is quit only when nothing else is open.
// A PowerPoint that another thread keeps busy beyond the wait is left running.
class OfficeSession {
 public:
  // Takes the open document, workbook or presentation. It must keep no automation object.
  using Reader = std::function<Blocks(const py::object& document)>;

  // Opens the file and returns what `reader` makes of it. Whatever happens, it then tries to close
  // the file, quit the program, release both and uninitialise COM, each on its own. The first
  // failure, one of these included, is logged as `failure` at `level` and yields nothing.
  // Without pywin32 it yields nothing in silence.
  static std::optional<Blocks> read(OfficeProgram program, const Text& path, const Reader& reader,
                                    FailureLine failure, log::Level level = log::debug);

  // Creates the lock that sessions with PowerPoint share. Called once, at start-up.
  static void create_lock();

 private:
  OfficeSession(OfficeProgram program, FailureLine failure, log::Level level)
      : program_(program), failure_(failure), level_(level) {}

  void step(const std::function<void()>& action);
  void open(const Text& path);
  // Word or Excel: its COM class, such as "Word.Application", and the collection of the files it
  // opens, such as "Documents".
  struct OwnProcess {
    const char* com_class;
    const char* collection;
  };
  // `client` is the module win32com.client.
  void open_in_own_process(const py::object& client, OwnProcess program, const Text& path);
  void open_in_powerpoint(const py::object& client, const Text& path);
  void close();
  void quit();
  // Whether PowerPoint has a presentation open that is not ours. Ours is closed by then, unless
  // that failed.
  bool has_other_presentations() const;
  void end();

  OfficeProgram program_;
  FailureLine failure_;
  log::Level level_;
  bool failed_ = false;

  // Each is null until it has been obtained, and again once it is given up.
  py::object com_;
  py::object application_;
  py::object document_;
};

}  // namespace ai
