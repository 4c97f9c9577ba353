#include "platform/interrupts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

#ifndef _WIN32  // signals and fork; the Windows console handler is tried under Wine by the CLI
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "support/faults.h"

namespace pontexa::platform {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// How the child ended: its exit status, or 128 + the signal that ended it.
int Ended(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Runs `body` in a child process, as a fresh run would (interruptions not
// held by an earlier test of this process), and returns how it ended.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ResumeInterrupts();
    body();
    ::_exit(0);
  }
  return Ended(pid);
}

// Exit codes the children use to report.
constexpr int kGoesOn = 7;
constexpr int kGoesOnSayingSo = 8;

TEST(Interrupts, ASignalRemovesTheRegisteredFilesOnlyAndEndsAsTheSignalWould) {
  TempFolder folder;
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    WriteBytes(folder / "staging", "a medias");
    WriteBytes(folder / "released", "en su sitio");
    WriteBytes(folder / "old", "de Mirvane");
    const int ended = InChild([&] {
      RemovedOnInterrupt staging(folder / "staging");
      RemovedOnInterrupt released(folder / "released");
      released.Release();
      ::raise(signal);
      ::_exit(3);  // not reached
    });
    EXPECT_EQ(ended, 128 + signal);
    EXPECT_FALSE(fs::exists(folder / "staging"));
    EXPECT_TRUE(fs::exists(folder / "released"));
    EXPECT_TRUE(fs::exists(folder / "old"));
  }
}

TEST(Interrupts, ADeferredSignalWaitsForTheStepToEnd) {
  TempFolder folder;
  const int ended = InChild([&] {
    RemovedOnInterrupt staging(folder / "staging");
    {
      InterruptsDeferred deferred;
      ::raise(SIGTERM);
      WriteBytes(folder / "step done", "");  // still running
    }
    ::_exit(3);  // not reached: the signal ends it here
  });
  EXPECT_EQ(ended, 128 + SIGTERM);
  EXPECT_TRUE(fs::exists(folder / "step done"));
}

// Past the commit point the outcome is decided: a signal held by the
// deferral, and one that comes later, let the run finish and report, and
// remove nothing; the front end learns that one came.
TEST(Interrupts, OnceHeldTheRunGoesOnAndKnowsOneCame) {
  TempFolder folder;
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "a signal after the commit point" : "a signal held across it");
    WriteBytes(folder / "new table", "en su sitio");
    const int ended = InChild([&] {
      RemovedOnInterrupt registered(folder / "new table");
      if (InterruptReceived()) ::_exit(2);
      {
        InterruptsDeferred deferred;
        if (!later) ::raise(SIGTERM);
        HoldInterruptsFromNowOn();
      }
      if (later) {
        ::raise(SIGINT);
        ::raise(SIGTERM);
      }
      ::_exit(InterruptReceived() ? kGoesOnSayingSo : kGoesOn);
    });
    EXPECT_EQ(ended, kGoesOnSayingSo);
    EXPECT_TRUE(fs::exists(folder / "new table"));
  }
}

TEST(Interrupts, ResumedTheyEndTheRunAgain) {
  const int ended = InChild([] {
    HoldInterruptsFromNowOn();
    ::raise(SIGTERM);
    if (!InterruptReceived()) ::_exit(2);
    ResumeInterrupts();
    if (InterruptReceived()) ::_exit(3);
    ::raise(SIGTERM);
    ::_exit(4);  // not reached
  });
  EXPECT_EQ(ended, 128 + SIGTERM);
}

// A save is decided by its rename: a signal during it waits, and once the
// file is in place the run goes on to say so. The signal comes from inside
// the rename here (the test's stand-in for the system asks before it).
TEST(Interrupts, ASignalDuringASavesRenameLetsTheSaveStand) {
  for (const bool renameFails : {false, true}) {
    SCOPED_TRACE(renameFails ? "the rename fails" : "the rename succeeds");
    TempFolder folder;
    const fs::path target = folder / "centro.xml";
    WriteBytes(target, "viejo");
    const int ended = InChild([&] {
      AtomicFile file(target);
      file.Write("nuevo");
      faults::Scoped signalInRename([&](faults::Operation op, const std::string&) {
        if (op != faults::Operation::Rename) return false;
        ::raise(SIGTERM);
        return renameFails;
      });
      try {
        file.Commit();
      } catch (const Error&) {
        ::_exit(2);  // not reached: the waiting signal ends the run as the deferral goes
      }
      ::_exit(InterruptReceived() ? kGoesOnSayingSo : kGoesOn);
    });
    if (renameFails) {
      EXPECT_EQ(ended, 128 + SIGTERM);
      EXPECT_EQ(ReadBytes(target), "viejo");
    } else {
      EXPECT_EQ(ended, kGoesOnSayingSo);
      EXPECT_EQ(ReadBytes(target), "nuevo");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);  // no temporary
  }
}

// Under a file-size limit (ulimit -f) a write past it must fail as an error
// the run reports, not kill the process silently; what the run wrote aside
// is removed. (ctest runs each case in a fresh process, where SIGXFSZ is at
// its default until the first file is written; the CLI's own run is tried
// by the hardening tests.)
TEST(Interrupts, AFileSizeLimitIsAnErrorNotTheEnd) {
  TempFolder folder;
  const int ended = InChild([&] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      OutputFile out(folder / "grande.dbf");
      out.Write(std::string(10000, 'x'));
      out.Close();
    } catch (const FileError& error) {
      ::_exit(error.Reason() == "El archivo es demasiado grande" ? kGoesOnSayingSo : kGoesOn);
    }
    ::_exit(3);
  });
  EXPECT_EQ(ended, kGoesOnSayingSo);
  EXPECT_FALSE(fs::exists(folder / "grande.dbf"));
}

}  // namespace
}  // namespace pontexa::platform
#endif
