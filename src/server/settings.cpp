#include "server/settings.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "server/gambar.h"
#include "store/teks.h"

namespace lorvika {

namespace {

struct InSettings {
  std::string nama, pemilik, alamat, kota, telp, rekening, tema, aturan, logo, foto;
  int64_t terbitH = 0, ingatH = 0;
  Denda denda;
  // Absent (or null) leaves the stored value.
  std::optional<bool> notifMati;
  std::optional<std::string> notifJam;
  std::optional<std::vector<std::string>> notifTanpa;
  static constexpr auto fields() {
    using S = InSettings;
    return std::tuple{fld("nama", &S::nama),         fld("pemilik", &S::pemilik),
                      fld("alamat", &S::alamat),     fld("kota", &S::kota),
                      fld("telp", &S::telp),         fld("rekening", &S::rekening),
                      fld("tema", &S::tema),         fld("aturan", &S::aturan),
                      fld("logo", &S::logo),         fld("foto", &S::foto),
                      fld("terbitH", &S::terbitH),   fld("ingatH", &S::ingatH),
                      fld("denda", &S::denda),       fld("notifMati", &S::notifMati),
                      fld("notifJam", &S::notifJam), fld("notifTanpa", &S::notifTanpa)};
  }
};

struct ReqSettings {
  InSettings settings;
  std::vector<Tipe> tipe;
  std::vector<Biaya> biaya;
  static constexpr auto fields() {
    return std::tuple{fld("settings", &ReqSettings::settings), fld("tipe", &ReqSettings::tipe),
                      fld("biaya", &ReqSettings::biaya)};
  }
};

// Keeps the named records of a sent list (name trimmed, never empty), in the order sent; new
// ones (id 0) get an identifier.
template <class R>
std::vector<R> saring(Store& s, std::vector<R> kirim) {
  std::vector<R> baru;
  baru.reserve(kirim.size());
  for (R& r : kirim) {
    r.nama = trim(r.nama);
    if (r.nama.empty()) continue;
    if (r.id == 0) r.id = s.id();
    baru.push_back(std::move(r));
  }
  return baru;
}

}  // namespace

Hasil apiSettings(Ctx& c) {
  ReqSettings q;
  if (auto e = c.bind(q)) return e;
  Settings& st = c.s.D->settings;
  const InSettings& in = q.settings;
  if (trim(in.nama).empty()) return gagal("Nama kost wajib diisi");
  st.nama = trim(in.nama);
  st.pemilik = in.pemilik;
  st.alamat = in.alamat;
  st.kota = in.kota;
  st.telp = in.telp;
  st.rekening = in.rekening;
  st.aturan = in.aturan;
  if (!in.tema.empty()) st.tema = in.tema;
  if (in.terbitH < 0 || in.terbitH > 30) return gagal("Tagihan terbit H-0 sampai H-30");
  st.terbitH = in.terbitH;
  if (in.ingatH < 0 || in.ingatH > 30) return gagal("Pengingat H-1 sampai H-30");
  st.ingatH = in.ingatH;
  st.denda = in.denda;
  if (st.denda.mode != "flat" && st.denda.mode != "harian") st.denda.mode.clear();
  if (in.notifMati) st.notifMati = *in.notifMati;
  if (in.notifJam) st.notifJam = *in.notifJam;
  if (in.notifTanpa) st.notifTanpa = *in.notifTanpa;

  // Pictures are read here, in their place among the checks, but written only once every check
  // has passed: a refused request then leaves no picture changed behind the rolled-back document.
  Gambar logo, foto;
  if (auto e = uraiGambar(in.logo, logo)) return e;
  if (auto e = uraiGambar(in.foto, foto)) return e;
  if (!in.logo.empty() || !in.foto.empty()) ++st.imgV;

  std::vector<Tipe> tipe = saring(c.s, std::move(q.tipe));
  std::unordered_set<int64_t> tetap;
  for (const Tipe& t : tipe) tetap.insert(t.id);
  std::unordered_set<int64_t> dipakai;
  for (const Kamar& k : c.s.D->kamar) dipakai.insert(k.tipeId);
  for (const Tipe& t : c.s.D->tipe)
    if (!tetap.count(t.id) && dipakai.count(t.id))
      return gagal(strf("Tipe \"%s\" masih dipakai kamar, tidak bisa dihapus", t.nama.c_str()));
  c.s.D->tipe = std::move(tipe);
  // Fees that tenants still follow may go: their ids simply match nothing on later bills.
  c.s.D->biaya = saring(c.s, std::move(q.biaya));

  if (auto e = pasangGambar(c.s, kFileLogo, logo)) return e;
  if (auto e = pasangGambar(c.s, kFileFoto, foto)) return e;
  c.s.audit(c.oleh(), "Mengubah pengaturan");
  return {};
}

}  // namespace lorvika
