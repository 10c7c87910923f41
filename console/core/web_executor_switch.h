// The web executor switch: what the check box "Pelaksana Web" does when its checked state changes.
#pragma once

namespace console {

class Prompter;
class TjtwMod;
class TKMod;
class WebExecutorBox;

// The change handler of the web executor check box (cbxP80Change): switching on fetches the site
// configuration and starts lighttpd; switching off, after a confirmation, stops lighttpd and
// deletes ident.cache and srv.conf. The box is disabled while it runs, which is its re-entry
// guard and tells the session timer to leave the session files alone. Switching on returns while
// the fetch runs on its own thread (TjtwMod::doIdent): the box stays disabled until the fetch has
// ended and its outcome is shown; a fetch the console's close aborts unchecks it silently.
void cbxP80Change(WebExecutorBox& box, TjtwMod& jtw, TKMod& kmod, Prompter& prompter);

}  // namespace console
