#pragma once

// The system's answers about this program's own privacy permissions, besides Accessibility
// (AccessibilityTrust) and Screen Recording (Desktop). This machine keeps no such permissions, so
// the answers are simulated: fixed defaults that tests and the simulated world change.
namespace PrivacyAccess {

// Whether the system has a listen-event (Input Monitoring) permission to ask for at all; this
// machine has none, so pages do not ask for it. The simulated world can say it does.
bool listenEventPermissionExists();
void setListenEventPermissionExists(bool exists);

// CGPreflightListenEventAccess.
bool listenEventGranted();
// Asks for the listen-event (Input Monitoring) access; the system shows its prompt once and the
// user answers in System Settings, so the answer is the access as it stands now. The simulation
// counts the requests.
bool requestListenEvent();
int listenEventRequests();

// Frameworks whose authorisation status the program asks for itself. Each answers with its
// framework's raw status number (for example 3 = authorised for the capture devices).
enum class Resource
{
    camera,
    microphone,
    contacts,
    calendars,
    photos,
    location
};
int authorizationStatus(Resource resource);

void setListenEventGranted(bool granted);
void setAuthorizationStatus(Resource resource, int raw);
// Back to the defaults: no listen-event permission, nothing granted, every status 0 (not
// determined).
void reset();

} // namespace PrivacyAccess
