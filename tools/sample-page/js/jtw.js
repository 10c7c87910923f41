// The sample participant page's script: it runs the page replies of the exam-delivery program
// (a line count, that many script lines, then HTML lines for the login panel) and defines every
// name those lines use: the state object, dialogs, views, the exam view and the request functions.

// The page's state object. The replies assign it whole (identity step) and member by member.
var vorOvlObj = {};

// What the page keeps for itself between replies.
var jtwState = {
  soal: null,        // the running question set (the browser's copy, parsed)
  keys: [],          // question keys in the order of the set
  answers: {},       // question key -> chosen option key
  current: 0,        // index of the question on screen
  ticker: null,      // the count-down's interval
  saving: false,     // a save request is under way
  saveAgain: false,  // answers changed while it was under way
  finishing: false,  // the exam has ended on the page; no further answer saves
  finishPending: false,  // the finish waits for the save under way
  continued: false   // the last save reply called jtwContinueUjian()
};

var JTW_BUTTON_LABELS = { ok: "OK", batal: "Batal", ya: "Ya", tidak: "Tidak", ulang: "Coba lagi" };

// ---- requests and replies -------------------------------------------------------------------

function getUID() {
  var chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  var out = "";
  for (var i = 0; i < 8; i++) out += chars.charAt(Math.floor(Math.random() * chars.length));
  return out;
}

// The value of `mod` in a request url ("" when none).
function jtwModOf(url) {
  var m = /[?&]mod=([^&]*)/.exec(url);
  return m ? m[1] : "";
}

// Runs one page reply: the script lines in order, then the HTML lines into the login panel.
// Gives the number of script lines, or -1 when the body is not a page reply.
function jtwRunReply(body) {
  var lines = String(body).split("\r");
  var count = /^[0-9]+$/.test(lines[0]) ? parseInt(lines[0], 10) : -1;
  if (count < 0 || count > lines.length - 1) {
    console.warn("jtw: the server's answer is not a page reply");
    return -1;
  }
  for (var i = 1; i <= count; i++) {
    try {
      (0, eval)(lines[i]);  // global scope: the lines name the page's globals
    } catch (e) {
      console.error("jtw: reply line failed: " + lines[i] + " (" + e + ")");
    }
  }
  var html = lines.slice(count + 1);
  if (html.length > 0) {
    $("#jtwloginform").html(html.join("\n"));
    $("#jtwloginform input[type=text]").first().trigger("focus");
  }
  return count;
}

// What the page does after the reply to one kind of request, besides running its lines.
var jtwAfterReply = {
  ident: function (count) {
    if (count <= 0) {
      $("#jtwstart").show().text("Situs ujian belum siap. Hubungi panitia.");
      return;
    }
    $("#jtwstart").hide();
    document.title = "Ovela Pelaksana - " + jtwPlain(vorOvlObj.tuk);
  },
  exam: function (count) {
    // No line at all: the site exam server did not answer; the participant may try again.
    if (count > 0) return;
    $("#mplstt").html("Server pusat tidak menjawab. Silakan coba lagi.");
    $("#btn_mulai").prop("disabled", false);
  },
  resume: function (count) {
    if (count > 0) return;
    $("#jtwresumestt").text("Server tidak menjawab. Silakan coba lagi.");
  }
};

function jtwRequestFailed() {
  jtwDialogShow(1, "Tidak dapat menghubungi server ujian. Periksa jaringan lalu coba lagi.", [{btn: "ok"}]);
}

// Sends one exam-delivery request and runs its reply; `after` (optional) then gets the number of
// script lines, -1 when the request failed or the answer was not a page reply.
function jtwAsk(type, url, data, after) {
  var settle = function (count) {
    var hook = jtwAfterReply[jtwModOf(url)];
    if (hook) hook(count);
    if (after) after(count);
  };
  return $.ajax({url: url, type: type, data: data, dataType: "text"}).then(function (body) {
    settle(jtwRunReply(body));
  }, function () {
    settle(-1);
    jtwRequestFailed();
  });
}

// GET of an exam-delivery step; its reply is run.
function getAJAX(url) {
  return jtwAsk("GET", url, null, null);
}

// Posts the fields of form `formId` to `url` while panel `panelId` waits; `loading` 1 shows the
// loading indicator meanwhile. Used by the login form's button.
function postAJAX_CustomCX(panelId, formId, url, loading) {
  var form = $("#" + formId);
  var data = form.serialize();
  var controls = $("#" + panelId).find("button, input").prop("disabled", true);
  if (loading === 1) jtwLoadingShow(true);
  $.ajax({url: url, type: "POST", data: data, dataType: "text"}).then(function (body) {
    controls.prop("disabled", false);
    if (loading === 1) jtwLoadingShow(false);
    jtwRunReply(body);
  }, function () {
    controls.prop("disabled", false);
    if (loading === 1) jtwLoadingShow(false);
    jtwRequestFailed();
  });
  return false;
}

// ---- dialogs and small views ----------------------------------------------------------------

// A message box: type 1 an error, 2 a question; buttons [{btn: word, act: script text}];
// modal true keeps the page behind it from being used.
function jtwDialogShow(type, message, buttons, modal) {
  var back = $("<div class='jtwdialog-back'></div>").toggleClass("modal", modal === true);
  var box = $("<div class='jtwdialog'></div>").addClass("type" + type).appendTo(back);
  $("<div class='jtwdialog-msg'></div>").text(message).appendTo(box);
  var row = $("<div class='jtwdialog-btns'></div>").appendTo(box);
  $.each(buttons || [{btn: "ok"}], function (i, b) {
    var label = JTW_BUTTON_LABELS[b.btn] || b.btn;
    $("<button type='button'></button>").addClass("jtwdialog-" + b.btn).text(label)
      .on("click", function () { jtwDialogClose(this, b.act); }).appendTo(row);
  });
  back.appendTo("body");
  row.find("button").first().trigger("focus");
}

// Closes the dialog or window that holds `element`, then runs `act` (script text or function).
function jtwDialogClose(element, act) {
  var dialog = $(element).closest(".jtwdialog-back");
  if (dialog.length) dialog.remove();
  else $(element).closest(".jtwwindow").hide();
  if (typeof act === "function") act();
  else if (act) (0, eval)(act);
}

function jtwRestart() {
  window.location.reload();
}

function jtwLoadingShow(show, done) {
  if (show) {
    $("#jtwloading").show();
    return;
  }
  $("#jtwloading").hide();
  if (typeof done === "function") done();
}

function jtwFullscreen(on) {
  var active = !!document.fullscreenElement;
  if (on && !active && document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(function () {});
  } else if (!on && active) {
    document.exitFullscreen().catch(function () {});
  }
}

// Text of an HTML-escaped value (the replies escape participant and site texts).
function jtwPlain(html) {
  return $("<div></div>").html(html == null ? "" : String(html)).text();
}

function jtwHideViews() {
  $("#jtwstart, #jtwlogin, #jtwresume, #jtwmpllist, #jtwmpl, #wnd_fin").hide();
  $(".virtui_examctrl").hide();
}

// ---- login, subject list, auto-resume -------------------------------------------------------

// (true): the login panel, with the form asked from the server; (false, done): hides it, then done.
function jtwLoginShow(show, done) {
  if (show) {
    jtwStopExam();
    jtwHideViews();
    $("#virtui_logout").hide();
    $("#jtwloginform").html("Memuat formulir&hellip;");
    $("#jtwlogin").show();
    getAJAX("?mod=login&uid=" + getUID());
    return;
  }
  $("#virtui_logout").show();
  $("#jtwlogin").hide();
  if (typeof done === "function") done();
}

function jtwLogout() {
  getAJAX("?mod=logout&uid=" + getUID());
}

function jtwMplListShow(show) {
  if (!show) {
    $("#jtwmpllist").hide();
    return;
  }
  jtwHideViews();
  $("#virtui_logout").show();
  $("#jtwpeserta").html("").append(
    $("<div class='fsbold'></div>").html(vorOvlObj.nama || ""),
    $("<div></div>").html("ID Ujian: " + (vorOvlObj.id_login || "")));
  var table = $("#jtwmpltable").empty();
  var list = $.isArray(vorOvlObj.mpel) ? vorOvlObj.mpel : [];
  if (list.length === 0) table.append("<tr><td>Tidak ada mata ujian untuk Anda.</td></tr>");
  $.each(list, function (i, m) {
    var cell = $("<td></td>").attr("id", "mpltd" + i).text(m.nama_mpel || m.id_mpel)
      .toggleClass("done", m.sudah == 1)
      .on("click", function () { jtwMplPick(i); });
    $("<tr></tr>").append(cell).appendTo(table);
  });
  $("#jtwmpllist").show();
}

// The subject with this index of the list is the one btn_mulai starts.
function jtwMplPick(index) {
  $("#btn_mulai").attr("tag", index);
  jtwMplShow(true);
}

// (true): the chosen subject with its start button; (false): hides it.
function jtwMplShow(show) {
  if (!show) {
    $("#jtwmpl").hide();
    return;
  }
  var index = parseInt($("#btn_mulai").attr("tag"), 10);
  var subject = (vorOvlObj.mpel || [])[index];
  if (!subject) return;
  $("#jtwmplnama").text(subject.nama_mpel || subject.id_mpel);
  $("#mplstt").attr("tag", 0).html("");
  $("#btn_mulai").prop("disabled", false);
  $("#jtwmpl").show();
}

function jtwMulai() {
  var index = parseInt($("#btn_mulai").attr("tag"), 10);
  var subject = (vorOvlObj.mpel || [])[index];
  if (!subject) return;
  $("#btn_mulai").prop("disabled", true);
  $("#mplstt").attr("tag", 0).html("Menghubungi server pusat&hellip;");
  getAJAX("?mod=exam&mpel=" + encodeURIComponent(subject.id_mpel) + "&uid=" + getUID());
}

function jtwPractice() {
  $("#btn_mulai").attr("tag", -1);
  jtwLoadingShow(true);
  jtwAsk("GET", "?mod=practice&uid=" + getUID(), null, function () { jtwLoadingShow(false); });
}

function jtwAutoResume(show) {
  if (!show) {
    $("#jtwresume").hide();
    return;
  }
  jtwHideViews();
  $("#virtui_logout").show();
  var retried = $("#btn_resume").prop("disabled");
  $("#jtwresumestt").text(retried ? "Server pusat belum siap. Silakan coba lagi." : "");
  $("#btn_resume").prop("disabled", false);
  $("#jtwresume").show();
}

function jtwResumeNow() {
  $("#btn_resume").prop("disabled", true);
  $("#jtwresumestt").text("Menghubungi server pusat...");
  getAJAX("?mod=resume&uid=" + getUID());
}

// ---- the exam view --------------------------------------------------------------------------

// Starts the exam view from vorOvlObj.pload: 32 hex digits of MD5, then the question set in Base64.
function jtwKickStart() {
  var load = String(vorOvlObj.pload || "");
  var digest = load.substring(0, 32).toLowerCase();
  var bytes;
  try {
    bytes = jtwBase64Bytes(load.substring(32));
  } catch (e) {
    bytes = null;
  }
  if (!bytes || jtwMd5Hex(bytes) !== digest) {
    jtwDialogShow(1, "Soal ujian rusak dalam pengiriman. Muat ulang halaman.",
                  [{btn: "batal", act: "jtwRestart();"}], true);
    return;
  }
  var soal = null;
  try {
    soal = JSON.parse(new TextDecoder("utf-8").decode(bytes));
  } catch (e) {
    soal = null;
  }
  if (!soal || !soal.infix || Object.keys(soal.infix).length === 0) {
    jtwDialogShow(1, "Soal ujian tidak dapat dibaca.", [{btn: "batal", act: "jtwRestart();"}], true);
    return;
  }
  jtwStopExam();
  jtwState.soal = soal;
  jtwState.keys = Object.keys(soal.infix);
  jtwState.answers = {};
  jtwState.finishing = false;
  jtwState.finishPending = false;
  $.each(jtwState.keys, function (i, q) {
    var chosen = jtwChosenOption(soal.infix[q]);
    if (chosen) jtwState.answers[q] = chosen;
  });
  var prefix = soal.prefix || {};
  var left = parseInt(prefix.waktu, 10);
  vorOvlObj.dtend = Math.floor(Date.now() / 1000) + (isNaN(left) ? 0 : left);
  // The subject being taken, so that the result marks it done in the list.
  var index = -1;
  $.each(vorOvlObj.mpel || [], function (i, m) { if (m.nama_mpel === prefix.nama_mpel) index = i; });
  $("#btn_mulai").attr("tag", index);

  jtwHideViews();
  $("#virtui_logout").hide();
  $("#jtwexamnama").text(prefix.nama_mpel || "Ujian");
  $("#jtwsavestt").text("");
  $("#jtwfin, #jtwfinbottom").empty();
  $("#jtwfinish").prop("disabled", false).show();
  $("#jtwnav, #jtwsoal, #jtwnavbar").show();
  $(".virtui_examctrl").show();
  jtwGoto(jtwFirstOpen());
  jtwTick();
  jtwState.ticker = setInterval(jtwTick, 1000);
}

// The option marked chosen in a question of the set (hit above 0), or "".
function jtwChosenOption(question) {
  if (!question || !question.opt || question.opt.sdx !== 0) return "";
  var found = "";
  $.each(question, function (key, member) {
    if (key === "opt" || key === "x0" || found) return;
    if (member && member.hit > 0) found = key;
  });
  return found;
}

function jtwFirstOpen() {
  for (var i = 0; i < jtwState.keys.length; i++) {
    var q = jtwState.soal.infix[jtwState.keys[i]];
    if (q.opt && q.opt.sdx === 0 && !jtwState.answers[jtwState.keys[i]]) return i;
  }
  return 0;
}

// Whether a content member's file is a recording: its member is "audio" or its name ends in a
// sound file's extension.
function jtwIsAudio(name, file) {
  return name === "audio" || /\.(mp3|wav|ogg|oga|opus|m4a)$/i.test(file);
}

// The content members of an option or question stem: texts, pictures and recordings (with the
// browser's player).
function jtwContent(questionKey, memberKey, member) {
  var box = $("<div></div>");
  $.each(member || {}, function (name, part) {
    if (!part || typeof part !== "object") return;
    if (part.isi != null) $("<div></div>").text(String(part.isi)).appendTo(box);
    if (part.file) {
      var src = "resource/" + [questionKey, memberKey, name, part.file].map(encodeURIComponent).join("/");
      var media = jtwIsAudio(name, String(part.file)) ? $("<audio controls preload='auto'></audio>") : $("<img alt=''>");
      media.attr("src", src).on("error", function () { $(this).hide(); }).appendTo(box);
    }
  });
  return box;
}

function jtwGoto(index) {
  if (!jtwState.soal || index < 0 || index >= jtwState.keys.length) return;
  jtwState.current = index;
  var key = jtwState.keys[index];
  var question = jtwState.soal.infix[key];
  var choosable = question.opt && question.opt.sdx === 0;
  var view = $("#jtwsoal").empty();
  $("<div class='jtwno'></div>").text("Soal " + (index + 1) + " dari " + jtwState.keys.length).appendTo(view);
  jtwContent(key, "x0", question.x0).addClass("jtwstem").appendTo(view);
  if (!choosable) $("<div class='jtwno fsita'></div>").text("Soal uraian: dijawab sesuai arahan panitia.").appendTo(view);
  var letter = 0;
  $.each(question, function (optKey, option) {
    if (optKey === "opt" || optKey === "x0" || !option || typeof option !== "object") return;
    var row = $("<div class='jtwopt'></div>").attr("data-opt", optKey).toggleClass("plain", !choosable)
      .toggleClass("chosen", jtwState.answers[key] === optKey);
    $("<span class='jtwletter'></span>").text(String.fromCharCode(65 + letter++)).appendTo(row);
    jtwContent(key, optKey, option).appendTo(row);
    if (choosable) row.on("click", function () { jtwChoose(key, optKey); });
    row.appendTo(view);
  });
  $("#jtwprev").prop("disabled", index === 0);
  $("#jtwnext").prop("disabled", index === jtwState.keys.length - 1);
  jtwNav();
}

function jtwNav() {
  var nav = $("#jtwnav").empty();
  $.each(jtwState.keys, function (i, q) {
    $("<button type='button'></button>").text(i + 1).attr("data-q", q)
      .toggleClass("answered", !!jtwState.answers[q]).toggleClass("current", i === jtwState.current)
      .on("click", function () { jtwGoto(i); }).appendTo(nav);
  });
}

function jtwChoose(questionKey, optionKey) {
  if (jtwState.finishing) return;
  jtwState.answers[questionKey] = optionKey;
  jtwGoto(jtwState.current);
  jtwSave();
}

// Posts every answer chosen so far (question key -> option key) with postFlag 0; one request at
// a time, and another one when answers changed meanwhile.
function jtwSave() {
  if (jtwState.finishing) return;
  if (jtwState.saving) {
    jtwState.saveAgain = true;
    return;
  }
  jtwState.saving = true;
  jtwState.saveAgain = false;
  jtwState.continued = false;
  $("#jtwsavestt").text("Menyimpan jawaban...");
  $.ajax({url: "?mod=save&uid=" + getUID(), type: "POST", dataType: "text",
          data: {pload: JSON.stringify(jtwState.answers), postFlag: 0}}).then(function (body) {
    jtwState.saving = false;
    var count = jtwRunReply(body);
    if (count < 0) return jtwSaveFailed();
    if (!jtwState.continued) {
      if ($("#jtwfin").children().length > 0) {
        jtwHaltUjian("ovlfin");  // the server ended the exam itself (time over): the result came
      } else {
        // The server refused the save; its dialog tells the participant what comes next.
        jtwStopExam();
        jtwState.finishing = true;
        jtwState.finishPending = false;
      }
    }
    jtwSaveSettled();
  }, function () {
    jtwState.saving = false;
    jtwSaveFailed();
  });
}

function jtwSaveFailed() {
  if (jtwState.finishPending || jtwState.finishing) return jtwSaveSettled();
  $("#jtwsavestt").text("Gagal menyimpan, mencoba lagi...");
  setTimeout(jtwSave, 3000);
}

// Whatever waited for the save under way goes on now.
function jtwSaveSettled() {
  if (jtwState.finishPending) {
    jtwState.finishPending = false;
    jtwSendFinish();
    return;
  }
  if (jtwState.saveAgain && !jtwState.finishing) jtwSave();
}

// The server accepted the answers; the exam goes on.
function jtwContinueUjian() {
  jtwState.continued = true;
  var now = new Date();
  $("#jtwsavestt").text("Jawaban tersimpan " + ("0" + now.getHours()).slice(-2) + ":" +
                        ("0" + now.getMinutes()).slice(-2) + ":" + ("0" + now.getSeconds()).slice(-2));
  jtwTick();
}

function jtwTick() {
  if (!jtwState.soal || jtwState.finishing) return;
  var left = Math.max(0, (vorOvlObj.dtend || 0) - Math.floor(Date.now() / 1000));
  vorOvlObj.dtcount = left;
  var h = Math.floor(left / 3600), m = Math.floor(left / 60) % 60, s = left % 60;
  $("#jtwtimer").text("Sisa waktu " + h + ":" + ("0" + m).slice(-2) + ":" + ("0" + s).slice(-2));
  if (left === 0 && !jtwState.finishing) jtwFinishNow();
}

function jtwStopExam() {
  if (jtwState.ticker) clearInterval(jtwState.ticker);
  jtwState.ticker = null;
  vorOvlObj.dtcount = null;
}

function jtwFinish() {
  var open = 0;
  $.each(jtwState.keys, function (i, q) {
    var question = jtwState.soal.infix[q];
    if (question.opt && question.opt.sdx === 0 && !jtwState.answers[q]) open++;
  });
  jtwDialogShow(2, (open > 0 ? open + " soal belum dijawab. " : "") + "Akhiri ujian sekarang?",
                [{btn: "ya", act: "jtwFinishNow();"}, {btn: "tidak"}], true);
}

// Ends the exam on the page and posts the answers with postFlag 1; the reply shows the result.
function jtwFinishNow() {
  if (jtwState.finishing) return;
  jtwHaltUjian("ovlfin");
  $("#jtwfin").html("").text("Menyimpan hasil ujian...");
  $("#jtwfinbottom").empty();
  if (jtwState.saving) jtwState.finishPending = true;
  else jtwSendFinish();
}

function jtwSendFinish() {
  $.ajax({url: "?mod=save&uid=" + getUID(), type: "POST", dataType: "text",
          data: {pload: JSON.stringify(jtwState.answers), postFlag: 1}}).then(function (body) {
    if (jtwRunReply(body) < 0) jtwFinishFailed();
  }, jtwFinishFailed);
}

function jtwFinishFailed() {
  $("#jtwfin").text("Hasil ujian belum terkirim.");
  $("#jtwfinbottom").empty().append(
    $("<button type='button'>Kirim ulang</button>").on("click", function () { jtwSendFinish(); }));
}

// The end-of-exam view: the exam stops and the result window opens (its table follows).
function jtwHaltUjian(reason) {
  jtwStopExam();
  jtwState.finishing = true;
  var name = vorOvlObj.sdata && vorOvlObj.sdata.prefix ? jtwPlain(vorOvlObj.sdata.prefix.nama_mpel)
                                                       : (jtwState.soal && jtwState.soal.prefix || {}).nama_mpel;
  jtwHideViews();
  $(".virtui_examctrl").show();
  $("#jtwnav, #jtwsoal, #jtwnavbar").hide();
  $("#jtwfinish").hide();
  $("#jtwsavestt").text("");
  $("#jtwtimer").text(reason === "ovlfin" ? "Ujian selesai" : "");
  $("#jtwfinnama").text("Hasil Ujian" + (name ? ": " + name : ""));
  $("#wnd_fin").show();
}

// ---- Base64 and MD5 of the question set ---------------------------------------------------

function jtwBase64Bytes(text) {
  var binary = atob(text);
  var bytes = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// MD5 (RFC 1321) of a byte array, as 32 lower-case hexadecimal digits.
function jtwMd5Hex(bytes) {
  var S = [7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21];
  var K = [];
  for (var k = 0; k < 64; k++) K[k] = Math.floor(Math.abs(Math.sin(k + 1)) * 4294967296) | 0;
  var n = bytes.length;
  var total = ((n + 8) >>> 6) + 1 << 4;  // 32-bit words, a multiple of 16
  var words = new Int32Array(total);
  for (var i = 0; i < n; i++) words[i >> 2] |= bytes[i] << ((i % 4) * 8);
  words[n >> 2] |= 0x80 << ((n % 4) * 8);
  words[total - 2] = (n * 8) | 0;
  words[total - 1] = Math.floor(n / 536870912);
  var a0 = 0x67452301, b0 = 0xefcdab89 | 0, c0 = 0x98badcfe | 0, d0 = 0x10325476;
  for (var block = 0; block < total; block += 16) {
    var a = a0, b = b0, c = c0, d = d0;
    for (var j = 0; j < 64; j++) {
      var f, g, round = j >> 4;
      if (round === 0) { f = (b & c) | (~b & d); g = j; }
      else if (round === 1) { f = (d & b) | (~d & c); g = (5 * j + 1) % 16; }
      else if (round === 2) { f = b ^ c ^ d; g = (3 * j + 5) % 16; }
      else { f = c ^ (b | ~d); g = (7 * j) % 16; }
      var sum = (a + f + K[j] + words[block + g]) | 0;
      var shift = S[round * 4 + (j % 4)];
      a = d; d = c; c = b;
      b = (b + ((sum << shift) | (sum >>> (32 - shift)))) | 0;
    }
    a0 = (a0 + a) | 0; b0 = (b0 + b) | 0; c0 = (c0 + c) | 0; d0 = (d0 + d) | 0;
  }
  var hex = "";
  [a0, b0, c0, d0].forEach(function (v) {
    for (var i = 0; i < 4; i++) hex += ("0" + ((v >>> (i * 8)) & 255).toString(16)).slice(-2);
  });
  return hex;
}

// ---- start ----------------------------------------------------------------------------------

$(function () {
  // The login form's button is a submit button: the page posts the form itself.
  $(document).on("submit", "form", function (e) { e.preventDefault(); });
  getAJAX("?mod=ident&uid=" + getUID());
});
