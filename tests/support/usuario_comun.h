#pragma once

// Permission tests need a user the permissions bind: root writes any file in
// any folder. These run a piece of a test in a child process as such a user.

#include <filesystem>
#include <functional>
#include <string>

namespace pontexa::test_support {

struct ResultadoComun {
  std::string omitido;  // why no common user could run it (then nothing ran)
  std::string fallo;    // what the action threw; empty when it ended normally
};

// Runs `accion` in a child process: as this user when it is not root, else
// as "nobody". The files it touches must be open to that user. `accion` must
// not use gtest's assertions (they would count in the child only); it
// reports by throwing.
ResultadoComun ComoUsuarioComun(const std::function<void()>& accion);

// Opens `raiz` and everything below it to every user (folders rwx, files
// rw), so the common user's child can work where the test set things up; a
// test then closes just the folder or file its case is about.
void AbrirATodos(const std::filesystem::path& raiz);

}  // namespace pontexa::test_support
