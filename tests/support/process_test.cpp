// The process runner starts programs directly: what a test passes is what the
// child gets, with no shell to split, expand or refuse it.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace pontexa::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// PONTEXA_CHILD_PROGRAM names the program these tests start with commands such as "argumentos",
// "salir" and "dormir". make_preferred converts the path to native separators.
std::string Child() {
  // Built as a POSIX path; under Wine it names the same file from the current drive.
  return platform::Utf8(fs::absolute(platform::PathFromUtf8(PONTEXA_CHILD_PROGRAM)).make_preferred());
}

// Each piece ends at a NUL: "a\0\0b\0" gives {"a", "", "b"}. Text after the last NUL is dropped.
std::vector<std::string> Split(const std::string& nulTerminated) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = nulTerminated.find('\0', start)) != std::string::npos; start = end + 1)
    parts.push_back(nulTerminated.substr(start, end - start));
  return parts;
}

TEST(Process, ArgumentsArriveAsTheyAre) {
  // What a shell or the C runtime's splitting would change.
  const std::vector<std::string> arguments = {
      "simple", "", "dos palabras", "  blancos  ", "comillas \"dentro\"", "\"", "barra\\", "barra final\\\\",
      "\\\"mezcla\\", "C:\\QORDA\\ÁREAS.DBF", "año ñandú €", "%PATH%", "$HOME", "*.DBF", "a;b|c&d<e>f", "'simples'",
      "tab\tdentro"};
  std::vector<std::string> argv = {Child(), "argumentos"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProcessResult result = RunProcess(argv);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(Split(result.out), arguments);
}

TEST(Process, ExitCodeAndBothStreamsApart) {
  // 77 alongside 0 to 2 checks that the exact code arrives, not just success or failure.
  for (int code : {0, 1, 2, 77}) {
    const ProcessResult result = RunProcess({Child(), "salir", std::to_string(code)});
    EXPECT_EQ(result.exitCode, code);
    EXPECT_EQ(result.out, "out");
    EXPECT_EQ(result.err, "err");
  }
}

TEST(Process, EnvironmentAdditionsAndRemovals) {
  ScopedEnv existing("PONTEXA_PRUEBA_PROCESO", "del padre");
  // seen is what the child prints. "(sin valor)" for the nullopt case shows that a removal hides
  // the parent's value "del padre".
  const struct {
    std::optional<std::string> value;
    const char* seen;
  } cases[] = {
      {std::nullopt, "(sin valor)"},
      {"en el hijo", "en el hijo"},
      {"Ñandú C:\\QORDA", "Ñandú C:\\QORDA"},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.environment = {{"PONTEXA_PRUEBA_PROCESO", c.value}};
    EXPECT_EQ(RunProcess({Child(), "entorno", "PONTEXA_PRUEBA_PROCESO"}, options).out, c.seen);
  }
  // Without additions the child inherits this process's environment.
  EXPECT_EQ(RunProcess({Child(), "entorno", "PONTEXA_PRUEBA_PROCESO"}).out, "del padre");
}

TEST(Process, AChildPastItsTimeLimitIsKilled) {
  ProcessOptions options;
  // Two seconds bounds the test's run time; the "dormir" child is expected to outlast it.
  options.timeLimit = 2s;
  Process child({Child(), "dormir"}, options);
  // Waits until the child is running, so the timeout is not confused with a failure to start.
  EXPECT_TRUE(child.WaitForOutput("listo\n"));
  EXPECT_TRUE(child.Running());
  const ProcessResult result = child.Wait();
  EXPECT_TRUE(result.timedOut);
  // A killed child ends with 137 on POSIX (SIGKILL) and with 1 on Windows (the code KillAll
  // passes); both are nonzero.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.out, "listo\n");
  EXPECT_FALSE(child.Running());
}

TEST(Process, InputKeptOpenUntilClosed) {
  ProcessOptions options;
  options.keepInputOpen = true;
  Process child({Child(), "esperar-entrada"}, options);
  // The child prints "listo" and then reads its input. Only the end of file that CloseInput causes
  // lets it exit with 0.
  ASSERT_TRUE(child.WaitForOutput("listo\n"));
  EXPECT_TRUE(child.Running());
  child.CloseInput();
  const ProcessResult result = child.Wait();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
}

TEST(Process, OutputToAFile) {
  TempFolder folder;
  ProcessOptions options;
  options.outputFile = folder / "salida.txt";
  const ProcessResult result = RunProcess({Child(), "salir", "3"}, options);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "err");
  // Standard output went to the file, so result.out stays empty while standard error is still
  // captured.
  EXPECT_EQ(ReadBytes(folder / "salida.txt"), "out");
}

TEST(Process, AProgramThatDoesNotExistIsAnErrorNotAnExitCode) {
  TempFolder folder;
  // Both posix_spawnp and CreateProcessW fail for a missing file, and the constructor turns that
  // failure into an exception rather than a child exit code.
  EXPECT_THROW(RunProcess({platform::Utf8(folder / "no-existe.exe")}), std::runtime_error);
  EXPECT_FALSE(FindProgram(platform::Utf8(folder / "no-existe.exe")).has_value());
  EXPECT_FALSE(FindProgram("pontexa-programa-que-no-existe").has_value());
}

}  // namespace
}  // namespace pontexa::test_support
