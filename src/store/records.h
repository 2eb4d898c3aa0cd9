// The records of the data document. Each record lists its fields once, in file order, through
// `fields()`: the JSON key, the member and whether the key is left out when the value is empty.
// The one generic reader and writer in codec.h use these lists, so a field added here is read,
// written, copied and compared everywhere without further code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "store/daftar.h"

namespace lorvika {

// One entry of a record's field list, tying a JSON key to a member of R. The member type T is a
// template parameter, so a single std::tuple can hold entries of different member types and the
// generic reader and writer in codec.h see each member with its own type.
template <class R, class T>
struct Field {
  const char* key;
  // A pointer to member rather than an offset, so one Field serves every R object and is applied
  // as obj.*ptr.
  T R::*ptr;
  // In this file it is true for every std::optional member (checkout, dendaTetap, each batal) and
  // for a few plain members such as the notif settings, Kas::sumber, Penghuni::bookingId and
  // Booking::batalTgl; all other keys are written whatever their value.
  bool omitEmpty;
};

// Deduces R and T from the member pointer, so fields() lists need no template arguments; omitEmpty
// defaults to false, which is why most entries pass only a key and a member.
template <class R, class T>
constexpr Field<R, T> fld(const char* key, T R::*ptr, bool omitEmpty = false) {
  return {key, ptr, omitEmpty};
}

// Nested in Settings under the key "denda" and written as its own JSON object through this
// fields() list. defaultSettings() starts it as mode empty, nilai 10000, tenggang 3 and maks 0.
struct Denda {
  std::string mode;  // "", "flat" or "harian"
  int64_t nilai = 0;
  int64_t tenggang = 0;
  int64_t maks = 0;
  // Each record's fields() is static and constexpr, so the list is built at compile time rather
  // than per read or write; the tuple order is the order the keys appear in the file.
  static constexpr auto fields() {
    return std::tuple{fld("mode", &Denda::mode), fld("nilai", &Denda::nilai),
                      fld("tenggang", &Denda::tenggang), fld("maks", &Denda::maks)};
  }
};

// A single object per document. defaultSettings() fills a new one, and Store::fix() refills
// kasKat, keluhanKat and tema when empty and meterTempo when 0 on both paths of OpenStore, so
// these four hold values once a Store is open.
struct Settings {
  std::string nama, pemilik, alamat, kota, telp, rekening, tema;
  int64_t imgV = 0;
  // Starts at 5 in a new document, while ingatH starts at 0.
  int64_t terbitH = 0;
  int64_t ingatH = 0;
  Denda denda;
  // defaultSettings() joins the kAturan sentences with '\n' and no trailing newline, so the text
  // holds one rule per line.
  std::string aturan;
  int64_t kasAwal = 0;
  // Starts as the ten kasKatDefault() names; an empty list saved to the file comes back as that
  // default list at the next open, because fix() refills it.
  std::vector<std::string> kasKat;
  int64_t tarifListrik = 0, bebanListrik = 0, tarifAir = 0, bebanAir = 0;
  // 0 is read as unset: defaultSettings() starts it at 7 and fix() turns a stored 0 into 7 at each
  // open.
  int64_t meterTempo = 0;
  // Starts as the eight keluhanKatDefault() names and, like kasKat, is refilled by fix() when
  // empty.
  std::vector<std::string> keluhanKat;
  // notifMati, notifJam and notifTanpa are the only Settings members with omitEmpty, so while they
  // stay empty the document carries none of their keys.
  bool notifMati = false;
  std::string notifJam;
  std::vector<std::string> notifTanpa;
  static constexpr auto fields() {
    using S = Settings;
    return std::tuple{
        fld("nama", &S::nama), fld("pemilik", &S::pemilik), fld("alamat", &S::alamat),
        fld("kota", &S::kota), fld("telp", &S::telp), fld("rekening", &S::rekening),
        fld("tema", &S::tema), fld("imgV", &S::imgV), fld("terbitH", &S::terbitH),
        fld("ingatH", &S::ingatH), fld("denda", &S::denda), fld("aturan", &S::aturan),
        fld("kasAwal", &S::kasAwal), fld("kasKat", &S::kasKat),
        fld("tarifListrik", &S::tarifListrik), fld("bebanListrik", &S::bebanListrik),
        fld("tarifAir", &S::tarifAir), fld("bebanAir", &S::bebanAir),
        fld("meterTempo", &S::meterTempo), fld("keluhanKat", &S::keluhanKat),
        fld("notifMati", &S::notifMati, true), fld("notifJam", &S::notifJam, true),
        fld("notifTanpa", &S::notifTanpa, true)};
  }
};

// Referenced from Kamar::tipeId. The import handler fills a row's deposit from the matching
// Tipe::deposit when the row's deposit is 0.
struct Tipe {
  int64_t id = 0;
  std::string nama;
  int64_t tarif = 0;
  int64_t deposit = 0;
  std::string fasilitas;
  static constexpr auto fields() {
    return std::tuple{fld("id", &Tipe::id), fld("nama", &Tipe::nama), fld("tarif", &Tipe::tarif),
                      fld("deposit", &Tipe::deposit), fld("fasilitas", &Tipe::fasilitas)};
  }
};

// Store::namaKamar looks a room up by id and returns its nama, or "-" when no room has that id.
// The import handler matches rows to rooms by nama after trimming and case folding both sides, and
// takes the first match.
struct Kamar {
  int64_t id = 0;
  std::string nama;
  int64_t tipeId = 0;
  std::string blok;
  std::string status;  // "siap" or "perbaikan"
  std::string catatan;
  bool meter = false;
  static constexpr auto fields() {
    return std::tuple{fld("id", &Kamar::id),         fld("nama", &Kamar::nama),
                      fld("tipeId", &Kamar::tipeId), fld("blok", &Kamar::blok),
                      fld("status", &Kamar::status), fld("catatan", &Kamar::catatan),
                      fld("meter", &Kamar::meter)};
  }
};

struct Biaya {
  int64_t id = 0;
  std::string nama;
  int64_t tarif = 0;
  bool bulanan = false;
  static constexpr auto fields() {
    return std::tuple{fld("id", &Biaya::id), fld("nama", &Biaya::nama),
                      fld("tarif", &Biaya::tarif), fld("bulanan", &Biaya::bulanan)};
  }
};

// Kept only inside Penghuni::riwayat; it has no id of its own, and kamarId holds a Kamar::id.
struct Riwayat {
  std::string tgl;
  int64_t kamarId = 0;
  int64_t tarif = 0;
  std::string ket;
  static constexpr auto fields() {
    return std::tuple{fld("tgl", &Riwayat::tgl), fld("kamarId", &Riwayat::kamarId),
                      fld("tarif", &Riwayat::tarif), fld("ket", &Riwayat::ket)};
  }
};

// Invariant: kembali == ditahan - tunggakan - kerusakan, none negative.
struct Checkout {
  std::string tgl;
  // Example of the invariant above: ditahan 500000, tunggakan 200000 and kerusakan 50000 give
  // kembali 250000.
  int64_t ditahan = 0, tunggakan = 0, kerusakan = 0, kembali = 0;
  std::string ket, oleh;
  static constexpr auto fields() {
    using C = Checkout;
    return std::tuple{fld("tgl", &C::tgl),         fld("ditahan", &C::ditahan),
                      fld("tunggakan", &C::tunggakan), fld("kerusakan", &C::kerusakan),
                      fld("kembali", &C::kembali), fld("ket", &C::ket),
                      fld("oleh", &C::oleh)};
  }
};

// The delete handler refuses a Penghuni named by any Payment::penghuniId, with or without batal,
// and otherwise removes it together with every Tagihan whose penghuniId matches.
struct Penghuni {
  int64_t id = 0;
  std::string nama, nik, jk, wa, asal, pekerjaan, daruratNama, daruratWa;
  int64_t kamarId = 0;
  std::string masuk;
  int64_t siklus = 0;
  int64_t tarif = 0;
  std::vector<int64_t> biaya;
  int64_t deposit = 0;
  std::string status;  // "aktif" or "keluar"
  std::string keluar;
  std::string catatan;
  std::string tagihMulai;
  std::vector<Riwayat> riwayat;
  // Absent until set, and with omitEmpty the key is left out of the file while it is absent.
  std::optional<Checkout> checkout;
  // Unlike most plain members it has omitEmpty, so its key is left out while it is empty.
  int64_t bookingId = 0;
  static constexpr auto fields() {
    using P = Penghuni;
    return std::tuple{
        fld("id", &P::id), fld("nama", &P::nama), fld("nik", &P::nik), fld("jk", &P::jk),
        fld("wa", &P::wa), fld("asal", &P::asal), fld("pekerjaan", &P::pekerjaan),
        fld("daruratNama", &P::daruratNama), fld("daruratWa", &P::daruratWa),
        fld("kamarId", &P::kamarId), fld("masuk", &P::masuk), fld("siklus", &P::siklus),
        fld("tarif", &P::tarif), fld("biaya", &P::biaya), fld("deposit", &P::deposit),
        fld("status", &P::status), fld("keluar", &P::keluar), fld("catatan", &P::catatan),
        fld("tagihMulai", &P::tagihMulai), fld("riwayat", &P::riwayat),
        fld("checkout", &P::checkout, true), fld("bookingId", &P::bookingId, true)};
  }
};

struct Item {
  std::string nama;
  int64_t jumlah = 0;
  static constexpr auto fields() {
    return std::tuple{fld("nama", &Item::nama), fld("jumlah", &Item::jumlah)};
  }
};

// Used only as the optional batal member of Tagihan, Payment and Kas, each written with omitEmpty
// so the key appears only once it is set.
struct Void {
  std::string oleh, waktu, alasan;
  static constexpr auto fields() {
    return std::tuple{fld("oleh", &Void::oleh), fld("waktu", &Void::waktu),
                      fld("alasan", &Void::alasan)};
  }
};

struct Tagihan {
  int64_t id = 0;
  std::string no;
  int64_t penghuniId = 0;
  int64_t kamarId = 0;
  std::string jenis;  // "sewa", "deposit", "lain", "meter"
  std::string periode;
  std::string mulai, sampai, jatuhTempo;
  std::vector<Item> items;
  int64_t total = 0;
  std::string dibuat;
  std::string oleh;
  std::string ket;
  // Present (also when 0) means the late fee is frozen at this value.
  std::optional<int64_t> dendaTetap;
  std::optional<Void> batal;
  // Derived by hitung(); stored values are those of the last computation.
  int64_t dibayar = 0, denda = 0, dendaDibayar = 0, sisa = 0;
  std::string status;
  static constexpr auto fields() {
    using T = Tagihan;
    return std::tuple{
        fld("id", &T::id), fld("no", &T::no), fld("penghuniId", &T::penghuniId),
        fld("kamarId", &T::kamarId), fld("jenis", &T::jenis), fld("periode", &T::periode),
        fld("mulai", &T::mulai), fld("sampai", &T::sampai), fld("jatuhTempo", &T::jatuhTempo),
        fld("items", &T::items), fld("total", &T::total), fld("dibuat", &T::dibuat),
        fld("oleh", &T::oleh), fld("ket", &T::ket), fld("dendaTetap", &T::dendaTetap, true),
        fld("batal", &T::batal, true), fld("dibayar", &T::dibayar), fld("denda", &T::denda),
        fld("dendaDibayar", &T::dendaDibayar), fld("sisa", &T::sisa),
        fld("status", &T::status)};
  }
};

struct PayItem {
  int64_t tagihanId = 0;
  bool denda = false;
  int64_t jumlah = 0;
  static constexpr auto fields() {
    return std::tuple{fld("tagihanId", &PayItem::tagihanId), fld("denda", &PayItem::denda),
                      fld("jumlah", &PayItem::jumlah)};
  }
};

struct Payment {
  int64_t id = 0;
  std::string no;
  std::string tgl;
  std::string waktu;
  int64_t penghuniId = 0;
  std::vector<PayItem> items;
  int64_t total = 0;
  std::string metode;
  std::string catatan;
  // userId holds a User::id; the name is stored next to it in userNama.
  int64_t userId = 0;
  std::string userNama;
  std::optional<Void> batal;
  static constexpr auto fields() {
    using P = Payment;
    return std::tuple{fld("id", &P::id),         fld("no", &P::no),
                      fld("tgl", &P::tgl),       fld("waktu", &P::waktu),
                      fld("penghuniId", &P::penghuniId), fld("items", &P::items),
                      fld("total", &P::total),   fld("metode", &P::metode),
                      fld("catatan", &P::catatan), fld("userId", &P::userId),
                      fld("userNama", &P::userNama), fld("batal", &P::batal, true)};
  }
};

// OpenStore saves at once when it loads a document that has users but no meta.id, so such a
// document gains a filled meta block at that first open.
struct User {
  int64_t id = 0;
  std::string nama;
  std::string username;
  std::string role;  // "admin" or "petugas"
  bool aktif = false;
  std::string salt;
  std::string hash;
  static constexpr auto fields() {
    return std::tuple{fld("id", &User::id),       fld("nama", &User::nama),
                      fld("username", &User::username), fld("role", &User::role),
                      fld("aktif", &User::aktif), fld("salt", &User::salt),
                      fld("hash", &User::hash)};
  }
};

// Appended by Store::audit with waktuStr() as waktu; the list keeps at most 500 entries, dropping
// the oldest first.
struct Audit {
  std::string waktu, oleh, aksi;
  static constexpr auto fields() {
    return std::tuple{fld("waktu", &Audit::waktu), fld("oleh", &Audit::oleh),
                      fld("aksi", &Audit::aksi)};
  }
};

struct Kas {
  int64_t id = 0;
  std::string no, tgl;
  std::string jenis;  // "masuk" or "keluar"
  std::string kategori, ket;
  int64_t jumlah = 0;
  int64_t userId = 0;
  std::string userNama, waktu;
  std::string sumber;
  std::optional<Void> batal;
  static constexpr auto fields() {
    using K = Kas;
    return std::tuple{fld("id", &K::id),         fld("no", &K::no),
                      fld("tgl", &K::tgl),       fld("jenis", &K::jenis),
                      fld("kategori", &K::kategori), fld("ket", &K::ket),
                      fld("jumlah", &K::jumlah), fld("userId", &K::userId),
                      fld("userNama", &K::userNama), fld("waktu", &K::waktu),
                      fld("sumber", &K::sumber, true), fld("batal", &K::batal, true)};
  }
};

struct Meter {
  int64_t id = 0;
  int64_t kamarId = 0;
  std::string jenis;  // "listrik" or "air"
  std::string bulan, tgl;
  int64_t awal = 0, akhir = 0, biaya = 0;
  // 0 is the default here and in the other id references, and Store::id() does not return 0
  // because fix() keeps nextId at 1 or above.
  int64_t tagihanId = 0;
  std::string oleh;
  static constexpr auto fields() {
    using M = Meter;
    return std::tuple{fld("id", &M::id),       fld("kamarId", &M::kamarId),
                      fld("jenis", &M::jenis), fld("bulan", &M::bulan),
                      fld("tgl", &M::tgl),     fld("awal", &M::awal),
                      fld("akhir", &M::akhir), fld("biaya", &M::biaya),
                      fld("tagihanId", &M::tagihanId), fld("oleh", &M::oleh)};
  }
};

// status takes the four values noted below; batalTgl is the only member written with omitEmpty, so
// it appears in the file only once filled.
struct Booking {
  int64_t id = 0;
  std::string no, tgl, nama, wa, asal;
  int64_t kamarId = 0, tipeId = 0;
  std::string rencana;
  std::string status;  // "tanya", "booking", "jadi", "batal"
  int64_t bayar = 0;
  std::string metode;
  int64_t kembali = 0;
  std::string batalTgl;
  std::string catatan;
  int64_t penghuniId = 0;
  std::string oleh, waktu;
  static constexpr auto fields() {
    using B = Booking;
    return std::tuple{
        fld("id", &B::id),         fld("no", &B::no),         fld("tgl", &B::tgl),
        fld("nama", &B::nama),     fld("wa", &B::wa),         fld("asal", &B::asal),
        fld("kamarId", &B::kamarId), fld("tipeId", &B::tipeId), fld("rencana", &B::rencana),
        fld("status", &B::status), fld("bayar", &B::bayar),   fld("metode", &B::metode),
        fld("kembali", &B::kembali), fld("batalTgl", &B::batalTgl, true),
        fld("catatan", &B::catatan), fld("penghuniId", &B::penghuniId),
        fld("oleh", &B::oleh),     fld("waktu", &B::waktu)};
  }
};

struct Keluhan {
  int64_t id = 0;
  std::string no, tgl;
  int64_t kamarId = 0, penghuniId = 0;
  std::string kategori, ket;
  std::string prioritas;  // "biasa", "penting", "darurat"
  std::string status;     // "baru", "proses", "selesai"
  std::string penanganan;
  int64_t biaya = 0;
  bool tagihkan = false;
  std::string selesai;
  int64_t tagihanId = 0, kasId = 0;
  std::string oleh;
  static constexpr auto fields() {
    using K = Keluhan;
    return std::tuple{
        fld("id", &K::id),           fld("no", &K::no),
        fld("tgl", &K::tgl),         fld("kamarId", &K::kamarId),
        fld("penghuniId", &K::penghuniId), fld("kategori", &K::kategori),
        fld("ket", &K::ket),         fld("prioritas", &K::prioritas),
        fld("status", &K::status),   fld("penanganan", &K::penanganan),
        fld("biaya", &K::biaya),     fld("tagihkan", &K::tagihkan),
        fld("selesai", &K::selesai), fld("tagihanId", &K::tagihanId),
        fld("kasId", &K::kasId),     fld("oleh", &K::oleh)};
  }
};

// Store::save() refreshes it on every save: id is set once to eight hex characters from hexAcak(4)
// and then kept, rev grows by one, diubah gets rfc3339Now() and pc gets namaPC().
struct DataMeta {
  std::string id;
  int64_t rev = 0;
  std::string diubah;
  std::string pc;
  static constexpr auto fields() {
    return std::tuple{fld("id", &DataMeta::id), fld("rev", &DataMeta::rev),
                      fld("diubah", &DataMeta::diubah), fld("pc", &DataMeta::pc)};
  }
};

// The whole document. Its lists are shared between copies until changed (store/daftar.h), so
// copying the document is cheap. Top-level lists are always written, as [] when empty, so a file that lacked
// one gains it at the next save.
struct Data {
  Settings settings;
  Daftar<Tipe> tipe;
  Daftar<Kamar> kamar;
  Daftar<Biaya> biaya;
  Daftar<Penghuni> penghuni;
  Daftar<Tagihan> tagihan;
  Daftar<Payment> payments;
  Daftar<User> users;
  // Counters for Store::nomor, keyed by prefix plus four digits taken from characters 2-3 and 5-6
  // of the given date, or "0000" when it is shorter than 7 characters; each key counts from 1 on
  // its own.
  std::map<std::string, int64_t> seq;
  // Store::id() returns this value and then increments it; fix() raises anything below 1 to 1, so
  // ids start at 1.
  int64_t nextId = 0;
  Daftar<Audit> audit;
  Daftar<Kas> kas;
  Daftar<Meter> meter;
  Daftar<Booking> booking;
  Daftar<Keluhan> keluhan;
  std::map<std::string, std::string> ingat;
  // fix() sets it to 1 at every open, whatever the file held.
  int64_t version = 0;
  DataMeta meta;
  static constexpr auto fields() {
    using D = Data;
    return std::tuple{
        fld("settings", &D::settings), fld("tipe", &D::tipe),     fld("kamar", &D::kamar),
        fld("biaya", &D::biaya),       fld("penghuni", &D::penghuni),
        fld("tagihan", &D::tagihan),   fld("payments", &D::payments), fld("users", &D::users),
        fld("seq", &D::seq),           fld("nextId", &D::nextId), fld("audit", &D::audit),
        fld("kas", &D::kas),           fld("meter", &D::meter),   fld("booking", &D::booking),
        fld("keluhan", &D::keluhan),   fld("ingat", &D::ingat),   fld("version", &D::version),
        fld("meta", &D::meta)};
  }
};

}  // namespace lorvika
