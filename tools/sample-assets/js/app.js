// Sample script of the placeholder participant page: shows that the assets were served.
window.addEventListener("load", function () {
  var status = document.getElementById("jtwstatus");
  if (status) status.textContent = "Halaman siap.";
});
