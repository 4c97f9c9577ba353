/*
 * Turns a system error into a short Spanish sentence for the user. SpanishText holds fixed wording
 * for the errno values it lists, and ErrnoText uses it, building a fallback from the number and
 * the library's generic message for any other value. SystemErrorText chooses by the error's
 * Numbering, sending native codes to NativeErrorText and treating the rest as errno.
 */
#include "platform/system_errors.h"

#include <cerrno>
#include <charconv>
#include <system_error>

#include "platform/detail/system.h"
#include "platform/detail/system_text.h"

namespace pontexa::platform {

namespace {

// The C library speaks English here whatever the user's language; these are
// the errors a school's files and disks can meet.
const char* SpanishText(int error) {
  // Any number not listed yields nullptr, which is how ErrnoText knows to build its fallback;
  // several numbers may share one sentence, as EACCES and EPERM do.
  switch (error) {
    case EACCES:
    case EPERM: return "Permiso denegado";
    case ENOENT: return "No existe el archivo o la carpeta";
    case ENOSPC: return "No queda espacio en el disco";
    case EROFS: return "Sistema de archivos de solo lectura";
    case EIO: return "Error de entrada/salida";
    case EISDIR: return "Es una carpeta";
    case ENOTDIR: return "Una parte de la ruta no es una carpeta";
    case EXDEV: return "El origen y el destino están en discos o sistemas de archivos distintos";
    case EEXIST: return "El archivo ya existe";
    case EBUSY: return "El archivo o la carpeta está en uso";
    case ETXTBSY: return "El archivo está en uso por un programa en ejecución";
    case EMFILE: return "Este programa tiene demasiados archivos abiertos";
    case ENFILE: return "El sistema tiene demasiados archivos abiertos";
    case ENAMETOOLONG: return "El nombre del archivo es demasiado largo";
    case ELOOP: return "Hay demasiados enlaces simbólicos en la ruta";
    case ENOLCK: return "No quedan bloqueos de archivo disponibles";
    case EFBIG: return "El archivo es demasiado grande";
#ifdef EDQUOT
    case EDQUOT: return "Se ha superado la cuota de disco";
#endif
    case ENOTEMPTY: return "La carpeta no está vacía";
    case ENOMEM: return "No queda memoria suficiente";
    case EINVAL: return "Argumento no válido";
    case EBADF: return "Descriptor de archivo no válido";
    case EPIPE: return "La salida está cerrada";
    case EINTR: return "Operación interrumpida";
    case EAGAIN: return "El recurso no está disponible por ahora";
    case ENXIO: return "No existe el dispositivo o la dirección";
    case ENODEV: return "No existe el dispositivo";
    case ETIMEDOUT: return "Se ha agotado el tiempo de espera";
#ifdef ESTALE
    case ESTALE: return "El archivo de la red ya no es válido";
#endif
#if defined(ENOTSUP) && defined(EOPNOTSUPP) && ENOTSUP != EOPNOTSUPP
    // Where EOPNOTSUPP is a number of its own it falls through to ENOTSUP's sentence; where both
    // names are one number it is left out, as a repeated case label would not compile.
    case EOPNOTSUPP:
#endif
#ifdef ENOTSUP
    case ENOTSUP: return "El sistema de archivos no admite esta operación";
#endif
    default: return nullptr;
  }
}

}  // namespace

std::string ErrnoText(int error) {
  if (const char* text = SpanishText(error)) return text;
  // A rare one: the number lets the user look it up, the system's words help.
  char number[16];
  // to_chars writes no terminator, so the string is built from the range it returns. An unlisted
  // 200 gives "Error del sistema 200 (" followed by the library's message and ")".
  const auto end = std::to_chars(number, number + sizeof number, error).ptr;
  return "Error del sistema " + std::string(number, end) + " (" + std::generic_category().message(error) + ")";
}

namespace detail {

std::string SystemErrorText(const SystemError& error) {
  if (error.numbering == SystemError::Numbering::Native) return NativeErrorText(error.code);
  return ErrnoText(static_cast<int>(error.code));
}

}  // namespace detail

}  // namespace pontexa::platform
