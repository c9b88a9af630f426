// A blank of the test file's text, as rt::IsBlank (runtime/text_reader.h) has it, for the cell
// scanners: each instruction set's own copy, since the inline function of the reader's header
// would be shared with files of other flags. Checked against it for every byte by the compiler
// alone.
//
// A generic file (gridcount/kernels/ops.h), included after runtime/text_reader.h.

constexpr bool IsBlank(unsigned char c) { return c <= 0x20 && c != rt::kEndOfTextByte; }

constexpr bool BlanksAsRead() {
  for (int c = 0; c < 256; ++c) {
    if (IsBlank(static_cast<unsigned char>(c)) != rt::IsBlank(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}
static_assert(BlanksAsRead(), "the scanners' blanks are not the reader's");
