// The routes that live outside the API dispatcher, each owned by its own module.
#pragma once

#include <httplib.h>

namespace lorvika {

struct App;

void layaniBackup(App& app, const httplib::Request& req, httplib::Response& res);   // /api/backup
void layaniGDrive(App& app, const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader* reader);                              // /api/gdrive/
void layaniNotifHP(App& app, const httplib::Request& req, httplib::Response& res);  // /api/notif-hp
void layaniOAuth(App& app, const httplib::Request& req, httplib::Response& res);    // /oauth/google
void layaniImg(App& app, const httplib::Request& req, httplib::Response& res);      // /img/

// Starts the background Drive backup worker (before any request is served).
void mulaiDrive(App& app);

}  // namespace lorvika
