#pragma once

// Finishing a switch of the tables (tables/table_replacement.h) that a crash
// or a kill interrupted. Its journal says which way it was going: past the
// commit point it is rolled forward, or back when forward is impossible, or
// on back when it was already being undone; a run killed before its commit
// point only leaves its files, which go. The keeper of the interrupted
// switch's copy is told how it ended (SwitchKeeper::Finished), under the
// switch's own token, while the journal is still there.
//
// Recovery trusts nothing it reads: a journal it cannot read, or not written
// by Pontexa, is refused; so is a table that is no longer what the
// interrupted switch left (Mirvane saved it since): losing that work is for
// the user to decide. Either way nothing is changed, and the message says
// what the user can do. Only the holder of the folder's TransferLock
// recovers; anyone may inspect.

#include <filesystem>
#include <string>
#include <vector>

namespace pontexa::tables {

class SwitchKeeper;

// What RecoverInterruptedReplacement would do in `folder`, found without
// changing anything (a dry run's question).
struct PendingReplacement {
  enum class Action {
    None,              // nothing was interrupted
    DiscardLeftovers,  // a run died before its commit point: its staging files go
    Complete,          // the interrupted switch is rolled forward
    Undo,              // the interrupted switch is rolled back: the old tables return
    Refuse,            // recovery refuses and changes nothing: `message` says why
  };
  Action action = Action::None;
  std::vector<std::string> tables;  // the tables the interrupted switch concerns
  // The tokens of the switches it concerns: the interrupted one's, or those
  // of the runs whose files are left.
  std::vector<std::string> tokens;
  std::string message;              // for Refuse: the message recovery throws
};
PendingReplacement InspectInterruptedReplacement(const std::filesystem::path& folder);

// Finishes (or discards, when it never reached its commit point; or undoes,
// when it cannot be finished) a replacement that a crash interrupted,
// telling `keeper`. Throws TableError and changes nothing when the journal
// is not one Pontexa wrote or a table is no longer what the interrupted
// switch left. Safe to call at any time by the holder of the folder's lock.
void RecoverInterruptedReplacement(const std::filesystem::path& folder, SwitchKeeper* keeper = nullptr);

// Whether RecoverInterruptedReplacement would find anything to do (or
// refuse), asked without changing anything.
bool InterruptedReplacementPending(const std::filesystem::path& folder);

}  // namespace pontexa::tables
