/*
 * Holds two fixed lookup tables as plain text: one leads from a province to its regencies and
 * cities, the other from a regency or city to its districts. They chain, because a name in a
 * province's line, in its short form with the prefix, is the key to look for in the second table.
 * DKI Jakarta, for example, lists C:Jakarta Pusat, and the line with that key continues with
 * Cempaka Putih and Gambir. Both functions return constant text, so there is no state to set up
 * and no order of calls, and splitting the lines is left to the caller.
 */
#include "wilayah_data.h"

// The official regencies and cities of each province (after the four newest
// Papuan provinces were made), and the districts of the 23 largest places.
// One line per key: the key, "=", then the names separated by "|". "K:"
// stands for "Kab. " and "C:" for "Kota ".

namespace wilayah_data {

// Returns the same string literal on every call: it lives as long as the program, must not be
// freed or written to, and ends with a null character like any C string. The provinces stand
// roughly from west to east, not by alphabet, so a list that needs another order has to be sorted
// after splitting. Within a line the regencies come before the cities. Some provinces, such as
// Sulawesi Barat and Papua Selatan, have no city at all, so code must not count on finding a "C:"
// name.
const char *provinceTable()
{
    // In a raw string each line break is part of the data and separates two provinces. The text
    // starts right after the parenthesis and stops right before the closing one, so there is no
    // empty line at either end. A blank around "=" or "|" would become part of a name, and a
    // comment written between the lines would be read as data. The prefixes cannot be dropped:
    // Jawa Barat has both K:Bandung and C:Bandung, which expand to "Kab. Bandung" and "Kota
    // Bandung" and would otherwise be the same.
    return R"(Aceh=K:Aceh Barat|K:Aceh Barat Daya|K:Aceh Besar|K:Aceh Jaya|K:Aceh Selatan|K:Aceh Singkil|K:Aceh Tamiang|K:Aceh Tengah|K:Aceh Tenggara|K:Aceh Timur|K:Aceh Utara|K:Bener Meriah|K:Bireuen|K:Gayo Lues|K:Nagan Raya|K:Pidie|K:Pidie Jaya|K:Simeulue|C:Banda Aceh|C:Langsa|C:Lhokseumawe|C:Sabang|C:Subulussalam
Sumatera Utara=K:Asahan|K:Batu Bara|K:Dairi|K:Deli Serdang|K:Humbang Hasundutan|K:Karo|K:Labuhanbatu|K:Labuhanbatu Selatan|K:Labuhanbatu Utara|K:Langkat|K:Mandailing Natal|K:Nias|K:Nias Barat|K:Nias Selatan|K:Nias Utara|K:Padang Lawas|K:Padang Lawas Utara|K:Pakpak Bharat|K:Samosir|K:Serdang Bedagai|K:Simalungun|K:Tapanuli Selatan|K:Tapanuli Tengah|K:Tapanuli Utara|K:Toba|C:Binjai|C:Gunungsitoli|C:Medan|C:Padangsidimpuan|C:Pematangsiantar|C:Sibolga|C:Tanjungbalai|C:Tebing Tinggi
Sumatera Barat=K:Agam|K:Dharmasraya|K:Kepulauan Mentawai|K:Lima Puluh Kota|K:Padang Pariaman|K:Pasaman|K:Pasaman Barat|K:Pesisir Selatan|K:Sijunjung|K:Solok|K:Solok Selatan|K:Tanah Datar|C:Bukittinggi|C:Padang|C:Padang Panjang|C:Pariaman|C:Payakumbuh|C:Sawahlunto|C:Solok
Riau=K:Bengkalis|K:Indragiri Hilir|K:Indragiri Hulu|K:Kampar|K:Kepulauan Meranti|K:Kuantan Singingi|K:Pelalawan|K:Rokan Hilir|K:Rokan Hulu|K:Siak|C:Dumai|C:Pekanbaru
Kepulauan Riau=K:Bintan|K:Karimun|K:Kepulauan Anambas|K:Lingga|K:Natuna|C:Batam|C:Tanjungpinang
Jambi=K:Batanghari|K:Bungo|K:Kerinci|K:Merangin|K:Muaro Jambi|K:Sarolangun|K:Tanjung Jabung Barat|K:Tanjung Jabung Timur|K:Tebo|C:Jambi|C:Sungai Penuh
Sumatera Selatan=K:Banyuasin|K:Empat Lawang|K:Lahat|K:Muara Enim|K:Musi Banyuasin|K:Musi Rawas|K:Musi Rawas Utara|K:Ogan Ilir|K:Ogan Komering Ilir|K:Ogan Komering Ulu|K:Ogan Komering Ulu Selatan|K:Ogan Komering Ulu Timur|K:Penukal Abab Lematang Ilir|C:Lubuklinggau|C:Pagar Alam|C:Palembang|C:Prabumulih
Kepulauan Bangka Belitung=K:Bangka|K:Bangka Barat|K:Bangka Selatan|K:Bangka Tengah|K:Belitung|K:Belitung Timur|C:Pangkalpinang
Bengkulu=K:Bengkulu Selatan|K:Bengkulu Tengah|K:Bengkulu Utara|K:Kaur|K:Kepahiang|K:Lebong|K:Mukomuko|K:Rejang Lebong|K:Seluma|C:Bengkulu
Lampung=K:Lampung Barat|K:Lampung Selatan|K:Lampung Tengah|K:Lampung Timur|K:Lampung Utara|K:Mesuji|K:Pesawaran|K:Pesisir Barat|K:Pringsewu|K:Tanggamus|K:Tulang Bawang|K:Tulang Bawang Barat|K:Way Kanan|C:Bandar Lampung|C:Metro
DKI Jakarta=K:Kepulauan Seribu|C:Jakarta Barat|C:Jakarta Pusat|C:Jakarta Selatan|C:Jakarta Timur|C:Jakarta Utara
Banten=K:Lebak|K:Pandeglang|K:Serang|K:Tangerang|C:Cilegon|C:Serang|C:Tangerang|C:Tangerang Selatan
Jawa Barat=K:Bandung|K:Bandung Barat|K:Bekasi|K:Bogor|K:Ciamis|K:Cianjur|K:Cirebon|K:Garut|K:Indramayu|K:Karawang|K:Kuningan|K:Majalengka|K:Pangandaran|K:Purwakarta|K:Subang|K:Sukabumi|K:Sumedang|K:Tasikmalaya|C:Bandung|C:Banjar|C:Bekasi|C:Bogor|C:Cimahi|C:Cirebon|C:Depok|C:Sukabumi|C:Tasikmalaya
Jawa Tengah=K:Banjarnegara|K:Banyumas|K:Batang|K:Blora|K:Boyolali|K:Brebes|K:Cilacap|K:Demak|K:Grobogan|K:Jepara|K:Karanganyar|K:Kebumen|K:Kendal|K:Klaten|K:Kudus|K:Magelang|K:Pati|K:Pekalongan|K:Pemalang|K:Purbalingga|K:Purworejo|K:Rembang|K:Semarang|K:Sragen|K:Sukoharjo|K:Tegal|K:Temanggung|K:Wonogiri|K:Wonosobo|C:Magelang|C:Pekalongan|C:Salatiga|C:Semarang|C:Surakarta|C:Tegal
DI Yogyakarta=K:Bantul|K:Gunungkidul|K:Kulon Progo|K:Sleman|C:Yogyakarta
Jawa Timur=K:Bangkalan|K:Banyuwangi|K:Blitar|K:Bojonegoro|K:Bondowoso|K:Gresik|K:Jember|K:Jombang|K:Kediri|K:Lamongan|K:Lumajang|K:Madiun|K:Magetan|K:Malang|K:Mojokerto|K:Nganjuk|K:Ngawi|K:Pacitan|K:Pamekasan|K:Pasuruan|K:Ponorogo|K:Probolinggo|K:Sampang|K:Sidoarjo|K:Situbondo|K:Sumenep|K:Trenggalek|K:Tuban|K:Tulungagung|C:Batu|C:Blitar|C:Kediri|C:Madiun|C:Malang|C:Mojokerto|C:Pasuruan|C:Probolinggo|C:Surabaya
Bali=K:Badung|K:Bangli|K:Buleleng|K:Gianyar|K:Jembrana|K:Karangasem|K:Klungkung|K:Tabanan|C:Denpasar
Nusa Tenggara Barat=K:Bima|K:Dompu|K:Lombok Barat|K:Lombok Tengah|K:Lombok Timur|K:Lombok Utara|K:Sumbawa|K:Sumbawa Barat|C:Bima|C:Mataram
Nusa Tenggara Timur=K:Alor|K:Belu|K:Ende|K:Flores Timur|K:Kupang|K:Lembata|K:Malaka|K:Manggarai|K:Manggarai Barat|K:Manggarai Timur|K:Nagekeo|K:Ngada|K:Rote Ndao|K:Sabu Raijua|K:Sikka|K:Sumba Barat|K:Sumba Barat Daya|K:Sumba Tengah|K:Sumba Timur|K:Timor Tengah Selatan|K:Timor Tengah Utara|C:Kupang
Kalimantan Barat=K:Bengkayang|K:Kapuas Hulu|K:Kayong Utara|K:Ketapang|K:Kubu Raya|K:Landak|K:Melawi|K:Mempawah|K:Sambas|K:Sanggau|K:Sekadau|K:Sintang|C:Pontianak|C:Singkawang
Kalimantan Tengah=K:Barito Selatan|K:Barito Timur|K:Barito Utara|K:Gunung Mas|K:Kapuas|K:Katingan|K:Kotawaringin Barat|K:Kotawaringin Timur|K:Lamandau|K:Murung Raya|K:Pulang Pisau|K:Seruyan|K:Sukamara|C:Palangka Raya
Kalimantan Selatan=K:Balangan|K:Banjar|K:Barito Kuala|K:Hulu Sungai Selatan|K:Hulu Sungai Tengah|K:Hulu Sungai Utara|K:Kotabaru|K:Tabalong|K:Tanah Bumbu|K:Tanah Laut|K:Tapin|C:Banjarbaru|C:Banjarmasin
Kalimantan Timur=K:Berau|K:Kutai Barat|K:Kutai Kartanegara|K:Kutai Timur|K:Mahakam Ulu|K:Paser|K:Penajam Paser Utara|C:Balikpapan|C:Bontang|C:Samarinda
Kalimantan Utara=K:Bulungan|K:Malinau|K:Nunukan|K:Tana Tidung|C:Tarakan
Sulawesi Utara=K:Bolaang Mongondow|K:Bolaang Mongondow Selatan|K:Bolaang Mongondow Timur|K:Bolaang Mongondow Utara|K:Kepulauan Sangihe|K:Kepulauan Siau Tagulandang Biaro|K:Kepulauan Talaud|K:Minahasa|K:Minahasa Selatan|K:Minahasa Tenggara|K:Minahasa Utara|C:Bitung|C:Kotamobagu|C:Manado|C:Tomohon
Gorontalo=K:Boalemo|K:Bone Bolango|K:Gorontalo|K:Gorontalo Utara|K:Pohuwato|C:Gorontalo
Sulawesi Tengah=K:Banggai|K:Banggai Kepulauan|K:Banggai Laut|K:Buol|K:Donggala|K:Morowali|K:Morowali Utara|K:Parigi Moutong|K:Poso|K:Sigi|K:Tojo Una-Una|K:Tolitoli|C:Palu
Sulawesi Barat=K:Majene|K:Mamasa|K:Mamuju|K:Mamuju Tengah|K:Pasangkayu|K:Polewali Mandar
Sulawesi Selatan=K:Bantaeng|K:Barru|K:Bone|K:Bulukumba|K:Enrekang|K:Gowa|K:Jeneponto|K:Kepulauan Selayar|K:Luwu|K:Luwu Timur|K:Luwu Utara|K:Maros|K:Pangkajene dan Kepulauan|K:Pinrang|K:Sidenreng Rappang|K:Sinjai|K:Soppeng|K:Takalar|K:Tana Toraja|K:Toraja Utara|K:Wajo|C:Makassar|C:Palopo|C:Parepare
Sulawesi Tenggara=K:Bombana|K:Buton|K:Buton Selatan|K:Buton Tengah|K:Buton Utara|K:Kolaka|K:Kolaka Timur|K:Kolaka Utara|K:Konawe|K:Konawe Kepulauan|K:Konawe Selatan|K:Konawe Utara|K:Muna|K:Muna Barat|K:Wakatobi|C:Baubau|C:Kendari
Maluku=K:Buru|K:Buru Selatan|K:Kepulauan Aru|K:Kepulauan Tanimbar|K:Maluku Barat Daya|K:Maluku Tengah|K:Maluku Tenggara|K:Seram Bagian Barat|K:Seram Bagian Timur|C:Ambon|C:Tual
Maluku Utara=K:Halmahera Barat|K:Halmahera Selatan|K:Halmahera Tengah|K:Halmahera Timur|K:Halmahera Utara|K:Kepulauan Sula|K:Pulau Morotai|K:Pulau Taliabu|C:Ternate|C:Tidore Kepulauan
Papua=K:Biak Numfor|K:Jayapura|K:Keerom|K:Kepulauan Yapen|K:Mamberamo Raya|K:Sarmi|K:Supiori|K:Waropen|C:Jayapura
Papua Barat=K:Fakfak|K:Kaimana|K:Manokwari|K:Manokwari Selatan|K:Pegunungan Arfak|K:Teluk Bintuni|K:Teluk Wondama
Papua Barat Daya=K:Maybrat|K:Raja Ampat|K:Sorong|K:Sorong Selatan|K:Tambrauw|C:Sorong
Papua Tengah=K:Deiyai|K:Dogiyai|K:Intan Jaya|K:Mimika|K:Nabire|K:Paniai|K:Puncak|K:Puncak Jaya
Papua Pegunungan=K:Jayawijaya|K:Lanny Jaya|K:Mamberamo Tengah|K:Nduga|K:Pegunungan Bintang|K:Tolikara|K:Yahukimo|K:Yalimo
Papua Selatan=K:Asmat|K:Boven Digoel|K:Mappi|K:Merauke)";
}

// Covers only some places, so a key that is not found means that no list is held, not that the
// place has no districts. A search has to compare the whole key up to the "=": C:Tangerang is also
// the beginning of C:Tangerang Selatan, which has a line of its own. The prefix belongs to the key
// too, since K:Tangerang is a different place and has no line here. The returned literal follows
// the same rules of lifetime as the one from provinceTable().
const char *districtTable()
{
    // Each key must be spelled exactly as in the province table, prefix included, or the two no
    // longer meet; renaming a place means changing both. The districts after the "=" carry no
    // prefix and are shown as they stand. Their names are not unique: Cipayung is in both
    // C:Jakarta Timur and C:Depok, and Jetis in both C:Yogyakarta and K:Bantul, so a district says
    // where it is only together with its key. Depok is even a district of K:Sleman as well as a
    // city in Jawa Barat.
    return R"(C:Jakarta Pusat=Cempaka Putih|Gambir|Johar Baru|Kemayoran|Menteng|Sawah Besar|Senen|Tanah Abang
C:Jakarta Selatan=Cilandak|Jagakarsa|Kebayoran Baru|Kebayoran Lama|Mampang Prapatan|Pancoran|Pasar Minggu|Pesanggrahan|Setiabudi|Tebet
C:Jakarta Barat=Cengkareng|Grogol Petamburan|Kalideres|Kebon Jeruk|Kembangan|Palmerah|Taman Sari|Tambora
C:Jakarta Timur=Cakung|Cipayung|Ciracas|Duren Sawit|Jatinegara|Kramat Jati|Makasar|Matraman|Pasar Rebo|Pulo Gadung
C:Jakarta Utara=Cilincing|Kelapa Gading|Koja|Pademangan|Penjaringan|Tanjung Priok
C:Bandung=Andir|Antapani|Arcamanik|Astana Anyar|Babakan Ciparay|Bandung Kidul|Bandung Kulon|Bandung Wetan|Batununggal|Bojongloa Kaler|Bojongloa Kidul|Buahbatu|Cibeunying Kaler|Cibeunying Kidul|Cibiru|Cicendo|Cidadap|Cinambo|Coblong|Gedebage|Kiaracondong|Lengkong|Mandalajati|Panyileukan|Rancasari|Regol|Sukajadi|Sukasari|Sumur Bandung|Ujung Berung
C:Bekasi=Bantar Gebang|Bekasi Barat|Bekasi Selatan|Bekasi Timur|Bekasi Utara|Jatiasih|Jatisampurna|Medan Satria|Mustika Jaya|Pondok Gede|Pondok Melati|Rawalumbu
C:Depok=Beji|Bojongsari|Cilodong|Cimanggis|Cinere|Cipayung|Limo|Pancoran Mas|Sawangan|Sukmajaya|Tapos
C:Bogor=Bogor Barat|Bogor Selatan|Bogor Tengah|Bogor Timur|Bogor Utara|Tanah Sareal
C:Tangerang=Batuceper|Benda|Cibodas|Ciledug|Cipondoh|Jatiuwung|Karang Tengah|Karawaci|Larangan|Neglasari|Periuk|Pinang|Tangerang
C:Tangerang Selatan=Ciputat|Ciputat Timur|Pamulang|Pondok Aren|Serpong|Serpong Utara|Setu
C:Semarang=Banyumanik|Candisari|Gajahmungkur|Gayamsari|Genuk|Gunungpati|Mijen|Ngaliyan|Pedurungan|Semarang Barat|Semarang Selatan|Semarang Tengah|Semarang Timur|Semarang Utara|Tembalang|Tugu
C:Surakarta=Banjarsari|Jebres|Laweyan|Pasar Kliwon|Serengan
C:Yogyakarta=Danurejan|Gedongtengen|Gondokusuman|Gondomanan|Jetis|Kotagede|Kraton|Mantrijeron|Mergangsan|Ngampilan|Pakualaman|Tegalrejo|Umbulharjo|Wirobrajan
K:Sleman=Berbah|Cangkringan|Depok|Gamping|Godean|Kalasan|Minggir|Mlati|Moyudan|Ngaglik|Ngemplak|Pakem|Prambanan|Seyegan|Sleman|Tempel|Turi
K:Bantul=Bambanglipuro|Banguntapan|Bantul|Dlingo|Imogiri|Jetis|Kasihan|Kretek|Pajangan|Pandak|Piyungan|Pleret|Pundong|Sanden|Sedayu|Sewon|Srandakan
C:Surabaya=Asemrowo|Benowo|Bubutan|Bulak|Dukuh Pakis|Gayungan|Genteng|Gubeng|Gunung Anyar|Jambangan|Karang Pilang|Kenjeran|Krembangan|Lakarsantri|Mulyorejo|Pabean Cantian|Pakal|Rungkut|Sambikerep|Sawahan|Semampir|Simokerto|Sukolilo|Sukomanunggal|Tambaksari|Tandes|Tegalsari|Tenggilis Mejoyo|Wiyung|Wonocolo|Wonokromo
C:Malang=Blimbing|Kedungkandang|Klojen|Lowokwaru|Sukun
K:Sidoarjo=Balongbendo|Buduran|Candi|Gedangan|Jabon|Krembung|Krian|Porong|Prambon|Sedati|Sidoarjo|Sukodono|Taman|Tanggulangin|Tarik|Tulangan|Waru|Wonoayu
C:Medan=Medan Amplas|Medan Area|Medan Barat|Medan Baru|Medan Belawan|Medan Deli|Medan Denai|Medan Helvetia|Medan Johor|Medan Kota|Medan Labuhan|Medan Maimun|Medan Marelan|Medan Perjuangan|Medan Petisah|Medan Polonia|Medan Selayang|Medan Sunggal|Medan Tembung|Medan Timur|Medan Tuntungan
C:Palembang=Alang-Alang Lebar|Bukit Kecil|Gandus|Ilir Barat I|Ilir Barat II|Ilir Timur I|Ilir Timur II|Ilir Timur III|Jakabaring|Kalidoni|Kemuning|Kertapati|Plaju|Sako|Seberang Ulu I|Seberang Ulu II|Sematang Borang|Sukarami
C:Makassar=Biringkanaya|Bontoala|Kepulauan Sangkarrang|Makassar|Mamajang|Manggala|Mariso|Panakkukang|Rappocini|Tallo|Tamalanrea|Tamalate|Ujung Pandang|Ujung Tanah|Wajo
C:Denpasar=Denpasar Barat|Denpasar Selatan|Denpasar Timur|Denpasar Utara)";
}

} // namespace wilayah_data
