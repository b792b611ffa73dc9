// The app program's window job: starts the app as the other jobs do
// (against the development backend unless --backend names another) and
// shows it in a window on the desktop (platform/window), where a person
// uses it with the pointer, the wheel and the keyboard until they close
// the window (or the program is interrupted). The window starts at the
// phone's size, or --size; resizing it changes the app's window as a
// rotation does, and a width from 600 points up is the tablet's. --dark or
// --light picks the look; without either it follows the desktop's dark
// setting as it changes. The app's window uses the desktop's clipboard,
// opens links in the desktop's browser (its own schemes back in the app),
// saves shared items and picks photos through file choosers, and hears
// clicks on desktop notifications. Web pages (artifacts, charts, the
// in-app browser) run live in the window at their views' frames, on the
// window's own thread (platform/window/window_web_views.h). Sound plays and records through the
// desktop's sound server ($PULSE_SERVER, else the session's); when none
// answers, one line on standard error says so and the virtual devices
// stand in. The sign-in sheets are the desktop's (platform/desktop): the
// accounts site's pages (e-mail, Vane) show live in a "Sign in" window
// whose callback ends the sheet, and Sign in with Apple and Google's sheet
// ask for the account's address in windows titled as theirs (Google's
// signs in the account $ZORB_GOOGLE_ID_TOKEN names at once, when set).
// Against the development backend, its accounts site is the app's: its
// e-mail form signs the address in straight away (no code to read); an
// address with "+mfa" asks for the second factor, whose one-time password
// is the development backend's fixed one.
//
// When $ZORB_WINDOW_TREE names a file, after each frame the window shows
// the file holds "Frames", a tab and the number of frames drawn so far (a
// program driving the window counts the frames of a rest with it: none
// while nothing changes), then the shown windows' views, one a line:
// class, frame in window points, whether a person can see it, identifier,
// accessibility label, shown text, and whether a touch at its middle reaches it now (its
// window is in front there, no alert covers it, no superview refuses
// touches, and nothing else is hit there: the view, a view inside it, or,
// for a view refusing touches itself such as a label, one holding it;
// asked only of views with an identifier, a label or a text), tab-separated
// (what a program driving the window reads to know where and when to
// click), then the buttons of an alert and the rows of a menu the system
// shows over them ("AlertButton", "MenuRow", with the action's title).
//
// $ZORB_WINDOW_FLAGS, when set, is merged over the development flag
// values (a JSON merge patch), as a program driving the window sets gates.
//
//   zorb window [--size WxH] [--dark | --light] [--backend URL]
//
// Runs on the program's main loop, which it serves GTK from; `done`
// receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

void startWindowJob(JobStart start, const WindowCommand& command);

}  // namespace zorb::tools
