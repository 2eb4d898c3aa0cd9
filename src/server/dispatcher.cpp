#include <future>
#include <iostream>

#include "server/app.h"
#include "server/buffer.h"
#include "server/sesi.h"

namespace lorvika {

void tulisJSON(httplib::Response& w, int status, Json v) {
  w.status = status;
  w.set_header("Cache-Control", "no-store");
  std::string body = std::move(v.raw);
  if (body.empty()) body = "null";
  body.push_back('\n');
  kirimBody(w, std::move(body), "application/json; charset=utf-8");
}

void kirimBody(httplib::Response& w, std::string&& body, const char* tipe) {
  if (body.size() < (1 << 16)) {
    w.set_content(std::move(body), tipe);
    return;
  }
  // Large answers are streamed from a pooled buffer instead of being copied into the response.
  auto buf = bufferBersama(std::move(body));
  w.set_content_provider(buf->size(), tipe,
                         [buf](size_t offset, size_t length, httplib::DataSink& sink) {
                           return sink.write(buf->data() + offset, length);
                         });
}

void tulisBagian(httplib::Response& w, std::vector<Aliran> bagian) {
  std::vector<std::string> buf(bagian.size());
  auto kerjakan = [&](size_t i) {
    buf[i] = pinjamBuffer();
    Penulis p(buf[i]);
    bagian[i](p);
  };
  std::vector<std::future<void>> lain;
  for (size_t i = 1; i < bagian.size(); ++i)
    lain.push_back(std::async(std::launch::async, kerjakan, i));
  kerjakan(0);
  for (auto& f : lain) f.get();
  buf.back().push_back('\n');

  auto potong = std::make_shared<std::vector<std::shared_ptr<std::string>>>();
  size_t total = 0;
  for (auto& b : buf) {
    total += b.size();
    potong->push_back(bufferBersama(std::move(b)));
  }
  w.status = 200;
  w.set_header("Cache-Control", "no-store");
  w.set_content_provider(total, "application/json; charset=utf-8",
                         [potong](size_t offset, size_t, httplib::DataSink& sink) {
                           size_t i = 0;
                           while (offset >= (*potong)[i]->size()) offset -= (*potong)[i++]->size();
                           const std::string& b = *(*potong)[i];
                           return sink.write(b.data() + offset, b.size() - offset);
                         });
}

void tulisError(httplib::Response& w, int status, const std::string& msg) {
  tulisJSON(w, status, json(Obj{{"error", json(msg)}}));
}

namespace {

// Reads a POST body into b. Returns false (after answering 413) once it grows past kBodyMaks.
bool bacaBody(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader, std::string& b) {
  bool terlalu = false;
  auto terima = [&](const char* data, size_t len) {
    if (b.size() + len > kBodyMaks) {
      terlalu = true;
      return false;
    }
    b.append(data, len);
    return true;
  };
  // A read error ends the body quietly; only the size limit refuses the request.
  if (req.is_multipart_form_data())
    reader([](const httplib::MultipartFormData&) { return true; }, terima);
  else
    reader(terima);
  if (!terlalu) return true;
  // The rest of the body is still on the wire, so the connection cannot be reused.
  res.set_header("Connection", "close");
  tulisError(res, 413, "Data terlalu besar");
  return false;
}

}  // namespace

void dispatch(App& app, const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader* reader) {
  const std::string nama = req.path.substr(std::string("/api/").size());
  auto it = app.api.find(nama);
  if (it == app.api.end()) {
    tulisError(res, 404, "Alamat tidak dikenal");
    return;
  }
  const Handler& h = it->second;
  Store& s = *app.s;
  std::unique_lock<std::mutex> lk(s.mu);
  Ctx c{app, s, req, res, userDari(*s.D, req), {}};
  const bool post = req.method == "POST";
  if (!h.tanpaLogin && !c.u) {
    if (post) res.set_header("Connection", "close");  // the unread body stays on the wire
    tulisError(res, 401, "Silakan masuk lagi");
    return;
  }
  if (h.admin && (!c.u || c.u->role != "admin")) {
    if (post) res.set_header("Connection", "close");
    tulisError(res, 403, "Hanya admin yang boleh melakukan ini");
    return;
  }
  if (post && reader && !bacaBody(req, res, *reader, c.b)) return;

  // A POST is all or nothing: the document goes back to this copy when the handler fails, also
  // when it fails unexpectedly (the fault guard then answers 500).
  std::optional<Data> snapshot;
  if (post) snapshot.emplace(*s.D);
  Hasil hasil;
  try {
    hasil = h.fn(c);
  } catch (...) {
    if (snapshot) *s.D = std::move(*snapshot);
    throw;
  }
  if (hasil.err) {
    if (snapshot) *s.D = std::move(*snapshot);
    tulisError(res, hasil.err->code, hasil.err->msg);
    return;
  }
  if (post && nama != "login" && nama != "logout" && nama != "state" && nama != "status") {
    if (auto e = s.save()) {
      tulisError(res, 500, "Gagal menyimpan data: " + e->msg);
      return;
    }
  }
  if (!hasil.bagian.empty()) {
    lk.unlock();  // the parts read only what the handler captured
    tulisBagian(res, std::move(hasil.bagian));
    return;
  }
  if (hasil.val.raw.empty()) hasil.val = Json{"{\"ok\":true}"};
  tulisJSON(res, 200, std::move(hasil.val));
}

}  // namespace lorvika
