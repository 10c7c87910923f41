// Page reply framing, dialog lines and the error table.
#include "webexec/jtproc/reply.h"

namespace jtproc {

// The count covers only the script lines, and the HTML lines follow them with no count of their
// own. For script lines {"a","bc"} and HTML line {"x"}, the body is 2, CR, a, CR, bc, CR, x.
std::string framePageReply(const PageLines& lines) {
  std::string body = std::to_string(lines.scriptLines.size());
  std::size_t size = body.size();
  for (const std::string& line : lines.scriptLines) size += 1 + line.size();
  for (const std::string& line : lines.htmlLines) size += 1 + line.size();
  // The size summed above is exact (the count's digits, plus one CR and the text for each line),
  // so the appends below never reallocate.
  body.reserve(size);  // one buffer: a question-set line alone may be a few hundred kilobytes
  for (const std::string& line : lines.scriptLines) body += '\r' + line;
  for (const std::string& line : lines.htmlLines) body += '\r' + line;
  return body;
}

// Codes outside the table keep the default text, so 9999 gives "[9999] Kode error tidak
// diketahui". kErrSessionNotStored has the value of kErrNoValidation, so it shares that case.
std::string getErrMsg(int code) {
  const char* message = "Kode error tidak diketahui";
  switch (code) {
    case kErrNoServer: message = "Tidak dapat menghubungi server"; break;
    case kErrServerReply: message = "Tidak dapat mengenali protokol server"; break;
    case kErrWrongLogin: message = "ID Ujian atau Kode Validasi yang Anda masukkan salah"; break;
    case kErrSubjectsInvalid: message = "Data Mata Ujian Anda tidak valid"; break;
    case kErrSessionGone: message = "Anda belum login atau sesi login Anda sudah berakhir"; break;
    case kErrLoginEmpty: message = "ID Ujian dan Kode Validasi harus diisi"; break;
    case kErrAlreadyInExam: message = "Identitas peserta yang Anda masukkan tercatat sedang mengikuti ujian"; break;
    case kErrNoBank: message = "Tidak ada bank soal yang dapat digunakan"; break;
    case kErrBankCorrupt: message = "Data bank soal korup"; break;
    case kErrNoAccess: message = "Anda tidak memiliki akses untuk mengikuti ujian tersebut"; break;
    case kErrNoSchedule: message = "Tidak ada jadwal ujian"; break;
    case kErrNoValidation: message = "Tidak dapat melakukan validasi sesi ujian"; break;
    case kErrInPractice: message = "Akun Anda tercatat sedang mengikuti latihan"; break;
    case kErrInExam: message = "Akun Anda tercatat sedang mengikuti ujian"; break;
    case kErrTimeOver: message = "Waktu ujian Anda sudah berakhir"; break;
    case kErrVersion: message = "Tidak dapat mengidentifikasi versi Ovela Pengelola yang digunakan"; break;
    case kErrNotFound: message = "Sumberdaya yang dicari tidak dapat ditemukan"; break;
    default: break;
  }
  return "[" + std::to_string(code) + "] " + message;
}

// Each input character is looked at once, so the ampersand of an entity just added is never
// escaped again: a<"b becomes a&lt;&quot;b. The reserve is only the input size, and escaped text
// grows past it.
std::string getSafeHTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#039;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Form A keeps the single ok button. B, C and D offer one batal button with a script action, and C
// and D also pass true as a further argument. For A and 2004 the line is jtwDialogShow(1,"[2004]
// ID Ujian ...",[{btn:"ok"}]);
std::string dialogLine(DialogForm form, int code) {
  const char* after = "\",[{btn:\"ok\"}]);";
  switch (form) {
    case DialogForm::A: break;
    case DialogForm::B: after = "\",[{btn:\"batal\",act:\"jtwRestart();\"}]);"; break;
    case DialogForm::C: after = "\",[{btn:\"batal\",act:\"jtwRestart();\"}],true);"; break;
    case DialogForm::D: after = "\",[{btn:\"batal\",act:\"jtwMplShow(false);\"}],true);"; break;
  }
  return "jtwDialogShow(1,\"" + getErrMsg(code) + after;
}

}  // namespace jtproc
