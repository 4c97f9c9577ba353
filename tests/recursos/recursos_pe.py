"""The resources of the Windows programs, read from the built files by an
independent PE reader (Debian's python3-pefile): 32-bit machine, the application
manifest, the Spanish version information and the icon's sizes.

    recursos_pe.py VERSION Pontexa.exe pontexa-cli.exe "Desinstalar Pontexa.exe"
"""

import struct
import sys
import unittest
import xml.etree.ElementTree as ET

import pefile

VERSION = None
PROGRAMAS = {}
DESINSTALADOR = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
I386 = 0x14C
PE32 = 0x10B

ASM = "{urn:schemas-microsoft-com:asm.v1}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
# Windows 7, 8, 8.1, and 10 (also 11).
SISTEMAS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
TAMANOS_ICONO = [16, 24, 32, 48, 256]

# Per program: its file name and internal name; its description names both
# systems it joins.
ESPERADO = {
    "Pontexa.exe": "Pontexa",
    "pontexa-cli.exe": "pontexa-cli",
}


def recursos(pe, tipo):
    """{id: bytes} of the resources of one type, any language."""
    encontrados = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return encontrados
    for entrada in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entrada.id != tipo:
            continue
        for nombre in entrada.directory.entries:
            for idioma in nombre.directory.entries:
                dato = idioma.data.struct
                encontrados[nombre.id] = pe.get_data(dato.OffsetToData, dato.Size)
    return encontrados


class RecursosDeLosProgramas(unittest.TestCase):
    leidos = {}

    def cada_programa(self):
        for nombre, ruta in PROGRAMAS.items():
            with self.subTest(programa=nombre):
                if nombre not in self.leidos:
                    self.leidos[nombre] = pefile.PE(ruta)
                yield nombre, self.leidos[nombre]

    def test_programa_de_32_bits(self):
        for _, pe in self.cada_programa():
            self.assertEqual(pe.FILE_HEADER.Machine, I386)
            self.assertEqual(pe.OPTIONAL_HEADER.Magic, PE32)

    def test_manifiesto(self):
        for _, pe in self.cada_programa():
            manifiestos = recursos(pe, RT_MANIFEST)
            self.assertEqual(list(manifiestos), [1], "un manifiesto, el que lee el cargador (id 1)")
            texto = manifiestos[1].decode("utf-8")
            raiz = ET.fromstring(texto)
            controles = [
                a.attrib
                for a in raiz.iter(ASM + "assemblyIdentity")
                if a.get("name") == "Microsoft.Windows.Common-Controls"
            ]
            self.assertEqual(len(controles), 1)
            self.assertEqual(controles[0]["version"], "6.0.0.0")
            self.assertEqual(controles[0]["publicKeyToken"], "6595b64144ccf1df")
            self.assertEqual({s.get("Id") for s in raiz.iter(COMPAT + "supportedOS")}, SISTEMAS)
            # Windows virtualizes the writes of a program without an
            # execution level, as it does Mirvane's; and it scales a program
            # that declares no DPI awareness, as it scales Mirvane's window.
            for prohibido in ("requestedExecutionLevel", "trustInfo", "dpiAware", "dpiAwareness"):
                self.assertNotIn(prohibido, "".join(e.tag for e in raiz.iter()), prohibido)

    def test_version_en_espanol(self):
        numeros = [int(n) for n in VERSION.split(".")] + [0, 0, 0]
        for nombre, pe in self.cada_programa():
            fija = pe.VS_FIXEDFILEINFO[0]
            self.assertEqual(
                [fija.FileVersionMS >> 16, fija.FileVersionMS & 0xFFFF, fija.FileVersionLS >> 16, fija.FileVersionLS & 0xFFFF],
                numeros[:4],
            )
            tablas = {}
            traducciones = []
            for info in pe.FileInfo[0]:
                if info.Key == b"StringFileInfo":
                    for tabla in info.StringTable:
                        tablas[tabla.LangID.decode()] = {k.decode(): v.decode() for k, v in tabla.entries.items()}
                elif info.Key == b"VarFileInfo":
                    for var in info.Var:
                        traducciones.append(var.entry[b"Translation"])
            self.assertEqual(list(tablas), ["0C0A04B0"], "una tabla: español, UTF-16")
            self.assertEqual(traducciones, ["0x0c0a 0x04b0"])
            textos = tablas["0C0A04B0"]
            self.assertEqual(textos["ProductName"], "Pontexa")
            self.assertEqual(textos["CompanyName"], "Equipo de Pontexa")
            self.assertEqual(textos["FileVersion"], VERSION)
            self.assertEqual(textos["ProductVersion"], VERSION)
            self.assertEqual(textos["OriginalFilename"], nombre)
            self.assertEqual(textos["InternalName"], ESPERADO[nombre])
            self.assertIn("SAGA", textos["FileDescription"])
            self.assertIn("Mirvane", textos["FileDescription"])
            self.assertIn("intercambio", textos["FileDescription"])

    def test_icono_con_sus_tamanos(self):
        for _, pe in self.cada_programa():
            grupos = recursos(pe, RT_GROUP_ICON)
            self.assertEqual(list(grupos), [1])
            grupo = grupos[1]
            reservado, tipo, cuantos = struct.unpack_from("<HHH", grupo, 0)
            self.assertEqual((reservado, tipo), (0, 1))
            iconos = recursos(pe, RT_ICON)
            tamanos = []
            for i in range(cuantos):
                ancho, alto, _, _, _, bits, tamano, ident = struct.unpack_from("<BBBBHHIH", grupo, 6 + 14 * i)
                lado = ancho or 256  # 0 stands for 256
                self.assertEqual(ancho, alto)
                self.assertEqual(bits, 32)
                dibujo = iconos[ident]
                self.assertEqual(len(dibujo), tamano)
                if lado == 256:
                    self.assertEqual(dibujo[:8], b"\x89PNG\r\n\x1a\n")
                    self.assertEqual(struct.unpack_from(">II", dibujo, 16), (256, 256))
                else:
                    # A BITMAPINFOHEADER: its height counts the colour and the mask rows.
                    cabecera, w, h = struct.unpack_from("<Iii", dibujo, 0)
                    self.assertEqual((cabecera, w, h), (40, lado, 2 * lado))
                tamanos.append(lado)
            self.assertEqual(sorted(tamanos), TAMANOS_ICONO)


class RecursosDelDesinstalador(unittest.TestCase):
    def test_32_bits_y_un_nivel_declarado(self):
        pe = pefile.PE(DESINSTALADOR)
        self.assertEqual(pe.FILE_HEADER.Machine, I386)
        raiz = ET.fromstring(recursos(pe, RT_MANIFEST)[1].decode("utf-8"))
        # Unlike the programs: it must remove the real files, never a
        # virtualized copy, and not be taken for a legacy installer.
        niveles = [e.get("level") for e in raiz.iter() if e.tag.endswith("requestedExecutionLevel")]
        self.assertEqual(niveles, ["asInvoker"])
        self.assertEqual(list(recursos(pe, RT_GROUP_ICON)), [1])


if __name__ == "__main__":
    VERSION = sys.argv[1]
    DESINSTALADOR = sys.argv[-1]
    for ruta in sys.argv[2:-1]:
        PROGRAMAS[ruta.replace("\\", "/").rsplit("/", 1)[-1]] = ruta
    if sorted(PROGRAMAS) != sorted(ESPERADO):
        sys.exit("recursos_pe.py: se esperan " + ", ".join(sorted(ESPERADO)))
    unittest.main(argv=[sys.argv[0], "-v"])
