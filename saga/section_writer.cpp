/*
 * Builds the markup of one XML element, with its attributes and descendants, as text and then
 * hands it to a Document's root element. SectionWriter tracks the open elements and whether a
 * start tag is still open for attributes, and throws DocumentError on invalid names, misplaced or
 * repeated attributes, unwritable values or an unbalanced Close. Element::AppendSection puts a
 * placeholder element named after the section's top element into the root and records the markup
 * against it in the document's state. The writer must come from a document with the same file
 * encoding.
 */
#include "saga/section_writer.h"

#include <algorithm>

#include <pugixml.hpp>

#include "saga/detail/document_state.h"
#include "saga/detail/messages.h"
#include "saga/detail/texts.h"
#include "saga/detail/xml_chars.h"

namespace pontexa::saga {
namespace {

// Printable ASCII other than the markup characters: stored as it stands in
// every encoding a file may have.
bool StoredAsItStands(std::string_view ansi) {
  // Such values are copied byte for byte; any other value goes through StoredAttributeValue with
  // the file's encoding.
  return std::all_of(ansi.begin(), ansi.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '&' && c != '<' && c != '>' && c != '"';
  });
}

}  // namespace

SectionWriter::SectionWriter(const Document& document) : encoding_(document.FileEncoding()), path_(document.Path()) {}

void SectionWriter::Fail(const std::string& what) const {
  throw DocumentError("No se puede escribir la sección en " + detail::Quoted(path_) + ": " + what);
}

// The start tag is left without its '>' so that attributes can still follow and Close can end it
// as "/>".
void SectionWriter::EndStartTag() {
  if (!inStartTag_) return;
  markup_.push_back('>');
  inStartTag_ = false;
}

void SectionWriter::Open(std::string_view name) {
  if (name.empty()) Fail("un elemento sin nombre");
  if (!detail::IsName(name)) Fail("'" + std::string(name) + "' no es un nombre de elemento XML válido");
  // A section holds one top-level element, whose name later becomes the placeholder's name.
  if (open_.empty()) {
    if (!topName_.empty()) Fail("ya tiene su elemento '" + topName_ + "'; '" + std::string(name) + "' no cabe a su lado");
    topName_ = name;
  }
  EndStartTag();
  markup_.push_back('<');
  markup_.append(name);
  open_.emplace_back(name);
  inStartTag_ = true;
  tagAttributes_.clear();
}

void SectionWriter::Attribute(std::string_view name, std::string_view ansiValue) {
  if (name.empty()) Fail("un atributo sin nombre");
  if (!detail::IsName(name)) Fail("'" + std::string(name) + "' no es un nombre de atributo XML válido");
  if (!inStartTag_)
    Fail("el atributo '" + std::string(name) + "' llega " +
         (open_.empty() ? std::string("sin elemento abierto") : "después del contenido de '" + open_.back() + "'"));
  if (std::find(tagAttributes_.begin(), tagAttributes_.end(), name) != tagAttributes_.end())
    Fail("el atributo '" + std::string(name) + "' ya está en '" + open_.back() + "'");
  // Every check runs before anything is appended, so a refused attribute leaves markup_ as it was.
  if (const auto at = detail::FirstUnwritable(ansiValue))
    throw DocumentError(detail::UnwritableValueMessage(ansiValue, *at, name, open_.back(), detail::Quoted(path_)));
  tagAttributes_.emplace_back(name);
  markup_.push_back(' ');
  markup_.append(name);
  markup_.append("=\"");
  if (StoredAsItStands(ansiValue)) {
    markup_.append(ansiValue);
  } else {
    markup_.append(detail::StoredAttributeValue(ansiValue, encoding_));
  }
  markup_.push_back('"');
}

void SectionWriter::Close() {
  if (open_.empty()) Fail("no hay ningún elemento abierto que cerrar");
  // An element with no content ends its own start tag, as in <a x="1"/>; otherwise a matching end
  // tag is written.
  if (inStartTag_) {
    markup_.append("/>");
    inStartTag_ = false;
  } else {
    markup_.append("</");
    markup_.append(open_.back());
    markup_.push_back('>');
  }
  open_.pop_back();
}

void Element::AppendSection(SectionWriter&& section) {
  const auto where = [&] { return state_ ? detail::Quoted(state_->path) : std::string("un elemento vacío"); };
  // Only the root element, a direct child of the document node, takes sections, and never the node
  // held as state_->detached.
  if (!node_ || Node().type() != pugi::node_element || Node().parent().type() != pugi::node_document ||
      Node() == state_->detached)
    throw DocumentError("Una sección solo se puede añadir al elemento raíz, en " + where());
  // topName_ is empty when nothing was opened or when the section has already been appended.
  if (section.topName_.empty() || section.Depth() != 0)
    throw DocumentError("La sección que se quiere añadir en " + where() + " no está terminada");
  if (section.encoding_ != state_->encoding)
    throw DocumentError("La sección que se quiere añadir en " + where() + " se escribió para otro archivo");

  pugi::xml_node parent = Node();
  pugi::xml_node last = parent.last_child();
  // Before the indentation of the closing tag, as AppendChild puts a child.
  const bool beforeLayout = last && last.type() == pugi::node_pcdata && detail::IsBlank(last.value());
  pugi::xml_node placeholder =
      beforeLayout ? parent.insert_child_before(pugi::node_element, last) : parent.append_child(pugi::node_element);
  if (!placeholder || !placeholder.set_name(section.topName_.c_str()))
    throw DocumentError("No hay memoria para añadir la sección '" + section.topName_ + "' en " + where());
  // If recording the section throws, the placeholder is removed so the tree keeps no element
  // without markup.
  try {
    state_->sections.emplace_back(placeholder.internal_object(), std::move(section.markup_));
  } catch (...) {
    parent.remove_child(placeholder);
    throw;
  }
  // Leaves the writer empty, so appending it again is refused as unfinished.
  section.markup_.clear();
  section.topName_.clear();
}

}  // namespace pontexa::saga
