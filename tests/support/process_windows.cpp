// The process runner on Windows: CreateProcessW with a command line quoted
// as the C runtime splits it, pipes read by one thread each, the child in a
// job object so that killing it takes what it started too.

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <thread>

#include "platform/wide_text.h"
#include "support/process.h"
#include "support/process_streams.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using Clock = std::chrono::steady_clock;

// CreateFileW fails with INVALID_HANDLE_VALUE and other calls with nullptr, and both count as
// closed. The handle is reset to nullptr, so a second call does nothing.
void CloseIfOpen(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// Reads GetLastError at once, before another call can overwrite it.
std::runtime_error LastError(const std::string& what) {
  return std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

// One argument as CommandLineToArgvW and the C runtime read it back:
// backslashes count only before a quote.
std::wstring Quoted(const std::wstring& argument) {
  // An argument without blanks or quotes passes unquoted, backslashes included. An empty one must
  // still be quoted as "", or it would vanish.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled so that the closing quote still ends the argument.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    line += Quoted(platform::WideFromUtf8(argument));
  }
  return line;
}

// Windows variable names ignore case, so towupper makes "Path" and "PATH" compare equal.
bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towupper(x) == std::towupper(y);
         });
}

// This process's environment block with the additions applied, sorted by
// name as Windows keeps it.
std::wstring EnvironmentBlock(const ProcessOptions& options) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // The block is a run of NUL-terminated entries ending with an empty one. It is copied out and
    // then freed.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : options.environment) {
    const std::wstring wide = platform::WideFromUtf8(name);
    // Any inherited entry with the same name, in any case, is dropped before the addition (if any)
    // is appended.
    std::erase_if(entries, [&](const std::wstring& entry) {
      // Entries such as "=C:=C:\..." start with '='.
      const std::size_t equals = entry.find(L'=', 1);
      return equals != std::wstring::npos && SameName(std::wstring_view(entry).substr(0, equals), wide);
    });
    if (value) entries.push_back(wide + L"=" + platform::WideFromUtf8(*value));
  }
  // Sorting whole entries case-insensitively orders them by name, since the name comes first in
  // each entry.
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  // The extra NUL ends the block, which must end in two NULs.
  return block + L'\0';
}

}  // namespace

struct Process::Impl {
  std::string program;
  HANDLE process = nullptr;
  // Stays nullptr when no job could be created or assigned; KillAll then ends the child alone.
  HANDLE job = nullptr;
  // Our write end of the input pipe; nullptr unless keepInputOpen is set.
  HANDLE input = nullptr;
  bool timedOut = false;
  Clock::time_point deadline;
  CapturedStreams streams;
  // readers[0] reads standard output and is not started when output goes to a file; readers[1]
  // reads standard error.
  std::thread readers[2];

  ~Impl() {
    CloseIfOpen(input);
    CloseIfOpen(process);
    CloseIfOpen(job);
  }

  void Read(Stream stream, HANDLE pipe) {
    char buffer[4096];
    DWORD got = 0;
    // ReadFile fails once every write end is closed, which ends the loop; a zero-byte read ends it
    // too.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      streams.Append(stream, std::string_view(buffer, got));
    }
    CloseHandle(pipe);
    streams.Close(stream);
  }

  // A zero timeout only tests whether the process handle is signaled.
  bool Ended() { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

  bool WaitForExit() {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past becomes a zero timeout rather than a negative value cast to DWORD.
    return WaitForSingleObject(process, static_cast<DWORD>(std::max<long long>(left, 0))) == WAIT_OBJECT_0;
  }

  void KillAll() {
    // The job holds the child and what it started; without one (a system
    // that refused it) the child alone.
    if (job != nullptr) TerminateJobObject(job, 1);
    // TerminateProcess is skipped when the job has already ended the child.
    if (!Ended()) TerminateProcess(process, 1);
    // Waits without a limit, so Ended is true and the exit code is final on return.
    WaitForSingleObject(process, INFINITE);
  }

  void StopReaders() {
    // If the pipes are still open at the deadline, the job is killed, which closes the write ends
    // its processes hold; ReadFile then fails and the joins below return.
    if (!streams.WaitClosed(deadline)) KillAll();
    for (std::thread& reader : readers) {
      if (reader.joinable()) reader.join();
    }
  }
};

Process::Process(const std::vector<std::string>& argv, ProcessOptions options) : impl_(std::make_unique<Impl>()) {
  if (argv.empty()) throw std::invalid_argument("Process: no program");
  Impl& p = *impl_;
  p.program = argv[0];
  // bInheritHandle TRUE makes every handle created with these attributes inheritable. makePipe
  // then removes the flag from this process's end.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr, inRead = nullptr;
  const auto cleanUp = [&] {
    for (HANDLE* h : {&outRead, &outWrite, &errRead, &errWrite, &inRead}) CloseIfOpen(*h);
    CloseIfOpen(p.input);
  };
  // Only the child's ends are inherited.
  const auto makePipe = [&](HANDLE& read, HANDLE& write, HANDLE& ours) {
    if (!CreatePipe(&read, &write, &inherited, 0)) throw LastError("CreatePipe");
    // Without this the child would inherit our end too, and a read would not see the pipe break
    // while the child lives.
    SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  };
  try {
    if (options.outputFile) {
      outWrite = CreateFileW(options.outputFile->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (outWrite == INVALID_HANDLE_VALUE) throw LastError("CreateFileW " + options.outputFile->string());
    } else {
      // ours is the read end for output pipes and the write end (p.input) for the input pipe.
      makePipe(outRead, outWrite, outRead);
    }
    makePipe(errRead, errWrite, errRead);
    if (options.keepInputOpen) {
      makePipe(inRead, p.input, p.input);
    } else {
      // NUL gives the child an empty input.
      inRead = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (inRead == INVALID_HANDLE_VALUE) throw LastError("CreateFileW NUL");
    }
  } catch (...) {
    // Closes every handle made so far. impl_ is destroyed as the exception leaves the constructor.
    cleanUp();
    throw;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  // CreateProcessW may write into its command line, so it gets a writable buffer.
  std::wstring commandLine = CommandLine(argv);
  std::wstring environment = EnvironmentBlock(options);
  PROCESS_INFORMATION created{};
  // Suspended until it is in the job, so nothing it starts escapes.
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(), nullptr,
                                      &startup, &created);
  // The deadline is counted from the start attempt, even when the start fails.
  p.deadline = Clock::now() + options.timeLimit;
  if (!started) {
    const std::runtime_error error = LastError("cannot start " + argv[0]);
    cleanUp();
    throw error;
  }
  p.process = created.hProcess;
  p.job = CreateJobObjectW(nullptr, nullptr);
  // If the process cannot join the job, the job is closed and KillAll falls back to
  // TerminateProcess.
  if (p.job != nullptr && !AssignProcessToJobObject(p.job, p.process)) CloseIfOpen(p.job);
  // Resumed only after the job assignment, so every process the child starts is born inside the
  // job.
  ResumeThread(created.hThread);
  CloseHandle(created.hThread);
  // Our copies of the child's ends must go, or the readers would not see the pipes break when the
  // child exits.
  CloseIfOpen(outWrite);
  CloseIfOpen(errWrite);
  CloseIfOpen(inRead);
  if (outRead != nullptr) {
    p.readers[0] = std::thread([&p, outRead] { p.Read(Stream::Out, outRead); });
  } else {
    // With no output pipe, standard output is marked closed now, so WaitForOutput and WaitClosed
    // do not wait for it.
    p.streams.Close(Stream::Out);
  }
  p.readers[1] = std::thread([&p, errRead] { p.Read(Stream::Err, errRead); });
}

Process::~Process() {
  // Kills a child still running, then stops the readers, which may kill the job again at the
  // deadline.
  if (!impl_->Ended()) impl_->KillAll();
  impl_->StopReaders();
}

bool Process::WaitForOutput(std::string_view text) { return impl_->streams.WaitForOutput(text, impl_->deadline); }

std::string Process::Output() const { return impl_->streams.Text(Stream::Out); }
std::string Process::Error() const { return impl_->streams.Text(Stream::Err); }

bool Process::Running() { return !impl_->Ended(); }

void Process::CloseInput() { CloseIfOpen(impl_->input); }

ProcessResult Process::Wait() {
  Impl& p = *impl_;
  if (!p.WaitForExit()) {
    p.timedOut = true;
    p.KillAll();
  }
  CloseInput();
  p.StopReaders();
  DWORD code = 0;
  // After KillAll the code is 1, the value passed to TerminateJobObject and TerminateProcess.
  GetExitCodeProcess(p.process, &code);
  return {static_cast<int>(code), p.timedOut, p.streams.Text(Stream::Out), p.streams.Text(Stream::Err)};
}

ProcessResult Process::Terminate() {
  // No gentle request exists here: the job is killed at once, and Wait then collects the result.
  Kill();
  return Wait();
}

void Process::Kill() {
  if (!impl_->Ended()) impl_->KillAll();
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return Process(argv, options).Wait();
}

std::optional<fs::path> FindProgram(std::string_view name) {
  const std::wstring wide = platform::WideFromUtf8(name);
  wchar_t found[MAX_PATH];
  // SearchPathW follows the system's search order, which includes PATH, and adds ".exe" when the
  // name has no extension.
  const DWORD length = SearchPathW(nullptr, wide.c_str(), L".exe", MAX_PATH, found, nullptr);
  // A return of MAX_PATH or more is the buffer size a longer path would need, and is treated as
  // not found.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return fs::path(found);
}

}  // namespace pontexa::test_support
