#pragma once

// Files a conforming XML parser refuses and the parser under the document
// layer would take: each with what the message says and where. Shared by the
// load tests and by the test that has xmllint judge the same bytes.

#include <string>
#include <vector>

namespace pontexa::saga::test_cases {

struct Malformed {
  std::string what;      // for the test's trace
  std::string bytes;     // the whole file
  std::string message;   // part of the error's description
  std::string position;  // "línea L, columna C"
  // Whether the same construct inside the section the import replaces (not
  // built, only scanned) is refused too: it sits on the same line and column.
  bool alsoInTheSection = false;
};

// A document whose fourth line is `line`, inside `section` ("subjects", or
// "time-tables" for the part the import replaces).
inline std::string WithLine(const std::string& line, const std::string& section = "subjects") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n  <" + section + ">\n  " + line + "\n  </" +
         section + ">\n</document>\n";
}

inline std::vector<Malformed> MalformedFiles() {
  std::vector<Malformed> cases = {
      // Inside the root: the same on the fourth line of either section.
      {"duplicate attribute", WithLine("<a x=\"1\" x=\"2\"/>"), "el atributo 'x' aparece más de una vez", "línea 4, columna 12", true},
      {"raw & in text", WithLine("<a>A & B</a>"), "'&' suelto", "línea 4, columna 8", true},
      {"raw & in a value", WithLine("<a x=\"A & B\"/>"), "'&' suelto", "línea 4, columna 11", true},
      {"< in a value", WithLine("<a x=\"1 < 2\"/>"), "'<' dentro del valor de un atributo", "línea 4, columna 11", true},
      {"]]> in text", WithLine("<a>x ]]> y</a>"), "']]>' dentro de un texto", "línea 4, columna 8", true},
      {"control character in text", WithLine("<a>\x01</a>"), "carácter no permitido en XML (U+0001)", "línea 4, columna 6", true},
      {"control character in a value", WithLine("<a x=\"\x0B\"/>"), "(U+000B)", "línea 4, columna 9", true},
      {"control character in a tag", WithLine("<a\x0C/>"), "(U+000C)", "línea 4, columna 5", true},
      {"NUL in a tag", WithLine(std::string("<a\0/>", 5)), "carácter nulo", "línea 4, columna 5", true},
      {"&#0;", WithLine("<a>&#0;</a>"), "referencia a un carácter que XML no admite: '&#0;'", "línea 4, columna 6", true},
      {"&#x1F; in a value", WithLine("<a x=\"&#x1F;\"/>"), "'&#x1F;'", "línea 4, columna 9", true},
      {"&#xFFFE;", WithLine("<a>&#xFFFE;</a>"), "'&#xFFFE;'", "línea 4, columna 6", true},
      {"a surrogate by reference", WithLine("<a>&#xD800;</a>"), "'&#xD800;'", "línea 4, columna 6", true},
      {"past U+10FFFF", WithLine("<a>&#1114112;</a>"), "'&#1114112;'", "línea 4, columna 6", true},
      {"undeclared entity", WithLine("<a>&nbsp;</a>"), "la entidad 'nbsp', que no está declarada", "línea 4, columna 6", true},
      {"reference without ;", WithLine("<a>&amp</a>"), "sin ';' final", "línea 4, columna 6", true},
      {"empty character reference", WithLine("<a>&#x;</a>"), "referencia a carácter mal formada", "línea 4, columna 6", true},
      {"-- in a comment", WithLine("<!-- a -- b -->"), "'--' dentro de un comentario", "línea 4, columna 10", true},
      {"comment ending in -", WithLine("<!-- a --->"), "'--' dentro de un comentario", "línea 4, columna 10", true},
      {"× in an element name", WithLine("<a\xC3\x97" "b/>"), "no es un nombre XML válido", "línea 4, columna 5", true},
      {"· starting an attribute name", WithLine("<a \xC2\xB7x=\"1\"/>"), "no es un nombre XML válido", "línea 4, columna 6", true},
      {"byte that is no UTF-8", WithLine("<a>\xFF</a>"), "no es UTF-8 válido", "línea 4, columna 6", true},
      {"U+FFFE in UTF-8", WithLine("<a>\xEF\xBF\xBE</a>"), "(U+FFFE)", "línea 4, columna 6", true},
      {"a surrogate in UTF-8", WithLine("<a>\xED\xA0\x80</a>"), "no es UTF-8 válido", "línea 4, columna 6", true},

      // Around the root.
      {"XML 2.0", "<?xml version=\"2.0\"?>\n<document/>\n", "versión de XML no admitida: '2.0'", "línea 1, columna 16"},
      {"declaration without version", "<?xml encoding=\"UTF-8\"?>\n<document/>\n", "ha de empezar por version", "línea 1, columna 7"},
      {"declaration out of order", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>\n<document/>\n",
       "version, encoding y standalone, en ese orden", "línea 1, columna 38"},
      {"standalone maybe", "<?xml version=\"1.0\" standalone=\"maybe\"?>\n<document/>\n", "standalone solo admite", "línea 1, columna 33"},
      {"doctype after the root", "<document/>\n<!DOCTYPE document>\n", "estar antes del elemento raíz", "línea 2, columna 11"},
      {"two doctypes", "<!DOCTYPE document>\n<!DOCTYPE document>\n<document/>\n", "ha de ser una sola", "línea 2, columna 11"},
      {"reserved instruction name in the internal subset", "<!DOCTYPE document [<?XmL x?>]>\n<document/>\n",
       "el nombre 'xml' está reservado", "línea 1, columna 21"},
      {"junk in the internal subset", "<!DOCTYPE document [\n  junk\n]>\n<document/>\n",
       "declaración no válida en la declaración de tipo de documento", "línea 2, columna 3"},
      {"external entity in a value", "<!DOCTYPE document [<!ENTITY e SYSTEM \"e.txt\">]>\n<document a=\"&e;\"/>\n",
       "la entidad externa 'e' dentro de un atributo", "línea 2, columna 14"},
      {"unparsed entity", "<!DOCTYPE document [<!NOTATION n SYSTEM \"v\"><!ENTITY e SYSTEM \"x\" NDATA n>]>\n<document>&e;</document>\n",
       "la entidad no analizable 'e'", "línea 2, columna 11"},
      {"undeclared parameter entity", "<!DOCTYPE document [%p;]>\n<document/>\n",
       "la entidad de parámetro 'p', que no está declarada", "línea 1, columna 21"},
      {"text ending in > after the root", "<document>\n</document>>\n", "hay texto después del elemento raíz", "línea 2, columna 12"},
      {"text before the root", "x<document/>\n", "hay texto antes del elemento raíz", "línea 1, columna 1"},
      {"declared UTF-16 in 8 bits", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<document/>\n", "pero su texto no está en UTF-16", ""},
      {"UTF-16 without BOM or declaration", std::string("<\0d\0/\0>\0", 8), "sin marca de orden de bytes", ""},
      {"lone surrogate in UTF-16", std::string("\xFF\xFE<\0d\0>\0\n\0x\0\x00\xD8<\0/\0d\0>\0", 22), "media pareja de sustitutos", "línea 2, columna 2"},
  };
  return cases;
}

// Malformed by the XML grammar, though xmllint (libxml2) only warns or takes
// them as they are.
inline std::vector<Malformed> StricterThanXmllint() {
  return {
      {"doctype without space", "<!DOCTYPEdocument>\n<document/>\n", "falta un espacio tras <!DOCTYPE", "línea 1, columna 10"},
      {"version without its digits", "<?xml version=\"1.\"?>\n<document/>\n", "versión de XML no admitida: '1.'", "línea 1, columna 16"},
  };
}

// What a conforming parser takes although the document layer refuses it:
// an internal entity standing for markup (the layer reads every reference as
// written and does not expand it).
inline Malformed RefusedThoughWellFormed() {
  return {"entity holding markup", "<!DOCTYPE document [<!ENTITY e \"<b/>\">]>\n<document>&e;</document>\n",
          "la entidad 'e' contiene marcas", "línea 2, columna 11"};
}

}  // namespace pontexa::saga::test_cases
