<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name></name>
    <message id="nach %1 kann nicht geschrieben werden">
        <source></source>
        <translation>cannot write to %1</translation>
    </message>
    <message id="nach %1 kann nicht geschrieben werden, solange ein anderes Programm die Sperre %2 hält">
        <source></source>
        <translation>cannot write to %1 while another program holds the lock %2</translation>
    </message>
    <message id="aus %1 kann nicht gelesen werden, da es keine gewöhnliche Datei ist; es gelten die Voreinstellungen">
        <source></source>
        <translation>cannot read %1, as it is not a regular file; the defaults apply</translation>
    </message>
    <message id="aus %1 kann nicht gelesen werden, da es größer als %2 MB ist; es gelten die Voreinstellungen">
        <source></source>
        <translation>cannot read %1, as it is larger than %2 MB; the defaults apply</translation>
    </message>
    <message id="aus %1 kann nicht gelesen werden; es gelten die Voreinstellungen">
        <source></source>
        <translation>cannot read %1; the defaults apply</translation>
    </message>
    <message id="Erneut versuchen">
        <source></source>
        <translation>Try again</translation>
    </message>
    <message id="Ohne Speichern schließen">
        <source></source>
        <translation>Close without saving</translation>
    </message>
    <message id="quorvel braucht eine grafische Sitzung (X11 oder Wayland); quorvel-convert wandelt auch ohne eine um">
        <source></source>
        <translation>quorvel needs a graphical session (X11 or Wayland); quorvel-convert converts without one</translation>
    </message>
    <message id="Aufruf: quorvel [QT-OPTION]...">
        <source></source>
        <translation>Usage: quorvel [QT-OPTION]...</translation>
    </message>
    <message id="Öffnet das Fenster, das Tabellenzellen aus der Zwischenablage in LaTeX-Code umwandelt.">
        <source></source>
        <translation>Opens the window that turns spreadsheet cells on the clipboard into LaTeX code.</translation>
    </message>
    <message id="  -h, --help     diese Hilfe zeigen und beenden">
        <source></source>
        <translation>  -h, --help     display this help and exit</translation>
    </message>
    <message id="  -v, --version  die Version zeigen und beenden">
        <source></source>
        <translation>  -v, --version  output version information and exit</translation>
    </message>
    <message id="Die Optionen von Qt, etwa -platform, -display und -style, gelten wie für jedes Qt-Programm.">
        <source></source>
        <translation>Qt&apos;s options, such as -platform, -display and -style, work as for every Qt program.</translation>
    </message>
    <message id="Ohne grafische Sitzung wandelt quorvel-convert um (quorvel-convert --help).">
        <source></source>
        <translation>Without a graphical session, quorvel-convert converts (quorvel-convert --help).</translation>
    </message>
    <message id="quorvel: unbekanntes Argument „%1“ (quorvel --help zeigt die Aufrufform)">
        <source></source>
        <translation>quorvel: unknown argument “%1” (quorvel --help shows the usage)</translation>
    </message>
    <message id="Anleitung">
        <source></source>
        <translation>Instructions</translation>
    </message>
    <message id="1. Gewünschte Tabellenzellen in Excel markieren">
        <source></source>
        <translation>1. Select the cells you want in your spreadsheet</translation>
    </message>
    <message id="2. Daten mit &quot;Bearbeiten / Kopieren&quot; oder STRG+C in die Windows-Zwischenablage kopieren">
        <source></source>
        <translation>2. Copy them to the clipboard with &quot;Edit / Copy&quot; or Ctrl+C</translation>
    </message>
    <message id="3. In diesem Programm unten auf &quot;Zwischenablage konvertieren&quot; klicken">
        <source></source>
        <translation>3. In this program, click &quot;Convert clipboard&quot; below</translation>
    </message>
    <message id="4. In LaTeX den Code mit &quot;Bearbeiten / Einfügen&quot; oder STRG+V einfügen">
        <source></source>
        <translation>4. Paste the code into your LaTeX document with &quot;Edit / Paste&quot; or Ctrl+V</translation>
    </message>
    <message id="Zwischenablage konvertieren">
        <source></source>
        <translation>Convert clipboard</translation>
    </message>
    <message id="Tabelleninhalt">
        <source></source>
        <translation>Cell contents</translation>
    </message>
    <message id="Tabellenausrichtung">
        <source></source>
        <translation>Table alignment</translation>
    </message>
    <message id="Linksbündig">
        <source></source>
        <translation>Left</translation>
    </message>
    <message id="Zentriert">
        <source></source>
        <translation>Centred</translation>
    </message>
    <message id="Rechtsbündig">
        <source></source>
        <translation>Right</translation>
    </message>
    <message id="Rahmen">
        <source></source>
        <translation>Rules</translation>
    </message>
    <message id="Beschriftung">
        <source></source>
        <translation>Caption</translation>
    </message>
    <message id="Tabelle beschriften">
        <source></source>
        <translation>Caption the table</translation>
    </message>
    <message id="Text:">
        <source></source>
        <translation>Text:</translation>
    </message>
    <message id="unter">
        <source></source>
        <translation>below</translation>
    </message>
    <message id="über der Tabelle">
        <source></source>
        <translation>above the table</translation>
    </message>
    <message id="%1,%2 MB">
        <source></source>
        <translation>%1.%2 MB</translation>
    </message>
    <message id="1 Zeile">
        <source></source>
        <translation>1 row</translation>
    </message>
    <message id="%1 Zeilen">
        <source></source>
        <translation>%1 rows</translation>
    </message>
    <message id="1 Spalte">
        <source></source>
        <translation>1 column</translation>
    </message>
    <message id="%1 Spalten">
        <source></source>
        <translation>%1 columns</translation>
    </message>
    <message id="Text: %1, %2.">
        <source></source>
        <translation>Text: %1, %2.</translation>
    </message>
    <message id="HTML-Tabelle: %1, %2.">
        <source></source>
        <translation>HTML table: %1, %2.</translation>
    </message>
    <message id="HTML-Tabelle: %1, %2, %3.">
        <source></source>
        <translation>HTML table: %1, %2, %3.</translation>
    </message>
    <message id="1 verbundene Zelle">
        <source></source>
        <translation>1 merged cell</translation>
    </message>
    <message id="%1 verbundene Zellen">
        <source></source>
        <translation>%1 merged cells</translation>
    </message>
    <message id="Länger als eine Seite: als longtable geschrieben.">
        <source></source>
        <translation>Longer than a page: written as a longtable.</translation>
    </message>
    <message id="Als longtable geschrieben.">
        <source></source>
        <translation>Written as a longtable.</translation>
    </message>
    <message id="Die Präambel braucht: %1.">
        <source></source>
        <translation>The preamble needs: %1.</translation>
    </message>
    <message id="pdflatex kann mehr als %1 Zeichen so nicht setzen: %2; LuaLaTeX und XeLaTeX setzen sie.">
        <source></source>
        <translation>pdflatex cannot typeset more than %1 characters as they are: %2; LuaLaTeX and XeLaTeX can.</translation>
    </message>
    <message id="pdflatex kann %1 Zeichen so nicht setzen: %2; LuaLaTeX und XeLaTeX setzen sie.">
        <source></source>
        <translation>pdflatex cannot typeset %1 characters as they are: %2; LuaLaTeX and XeLaTeX can.</translation>
    </message>
    <message id="Die Zwischenablage enthält Bytes, die kein UTF-8 sind.">
        <source></source>
        <translation>The clipboard holds bytes that are not UTF-8.</translation>
    </message>
    <message id="1 Steuerzeichen ausgelassen, das TeX nicht liest.">
        <source></source>
        <translation>1 control character left out, which TeX does not read.</translation>
    </message>
    <message id="%1 Steuerzeichen ausgelassen, die TeX nicht liest.">
        <source></source>
        <translation>%1 control characters left out, which TeX does not read.</translation>
    </message>
    <message id="Die Ansicht zeigt den Anfang; die Zwischenablage hat alle %1.">
        <source></source>
        <translation>The view shows the beginning; the clipboard holds all %1.</translation>
    </message>
    <message id="Quorvel %1 für LaTeX">
        <source></source>
        <translation>Quorvel %1 for LaTeX</translation>
    </message>
    <message id="Titel 1">
        <source></source>
        <translation>Title 1</translation>
    </message>
    <message id="Titel 2">
        <source></source>
        <translation>Title 2</translation>
    </message>
    <message id="Zelle">
        <source></source>
        <translation>Cell</translation>
    </message>
    <message id="Linie links">
        <source></source>
        <translation>Left rule</translation>
    </message>
    <message id="Senkrechte Linie am linken Rand der Tabelle">
        <source></source>
        <translation>Vertical rule at the table's left edge</translation>
    </message>
    <message id="Linien zwischen den Spalten">
        <source></source>
        <translation>Rules between the columns</translation>
    </message>
    <message id="Senkrechte Linien zwischen den Spalten">
        <source></source>
        <translation>Vertical rules between the columns</translation>
    </message>
    <message id="Linie rechts">
        <source></source>
        <translation>Right rule</translation>
    </message>
    <message id="Senkrechte Linie am rechten Rand der Tabelle">
        <source></source>
        <translation>Vertical rule at the table's right edge</translation>
    </message>
    <message id="Linie oben">
        <source></source>
        <translation>Top rule</translation>
    </message>
    <message id="Waagerechte Linie über der ersten Zeile">
        <source></source>
        <translation>Horizontal rule above the first row</translation>
    </message>
    <message id="Linie unter der Kopfzeile">
        <source></source>
        <translation>Rule below the header row</translation>
    </message>
    <message id="Waagerechte Linie unter der ersten Zeile, der Kopfzeile">
        <source></source>
        <translation>Horizontal rule below the first row, the header row</translation>
    </message>
    <message id="Linien zwischen den Zeilen">
        <source></source>
        <translation>Rules between the rows</translation>
    </message>
    <message id="Waagerechte Linien zwischen den übrigen Zeilen">
        <source></source>
        <translation>Horizontal rules between the other rows</translation>
    </message>
    <message id="Linie unten">
        <source></source>
        <translation>Bottom rule</translation>
    </message>
    <message id="Waagerechte Linie unter der letzten Zeile">
        <source></source>
        <translation>Horizontal rule below the last row</translation>
    </message>
    <message id="Weitere Optionen">
        <source></source>
        <translation>More options</translation>
    </message>
    <message id="klassisch">
        <source></source>
        <translation>classic</translation>
    </message>
    <message id="booktabs">
        <source></source>
        <translation>booktabs</translation>
    </message>
    <message id="Stil:">
        <source></source>
        <translation>Style:</translation>
    </message>
    <message id="klassisch: \hline und senkrechte Linien; booktabs: \toprule, \midrule, \bottomrule, keine senkrechten Linien">
        <source></source>
        <translation>classic: \hline and vertical rules; booktabs: \toprule, \midrule, \bottomrule, no vertical rules</translation>
    </message>
    <message id="LaTeX lassen">
        <source></source>
        <translation>keep LaTeX</translation>
    </message>
    <message id="nur Text">
        <source></source>
        <translation>text only</translation>
    </message>
    <message id="nur %">
        <source></source>
        <translation>% only</translation>
    </message>
    <message id="Maskierung:">
        <source></source>
        <translation>Escaping:</translation>
    </message>
    <message id="LaTeX lassen: Befehle der Zellen bleiben, nur was nie übersetzt wird, wird maskiert; nur Text: jedes Zeichen wie getippt; nur %: wie frühere Versionen">
        <source></source>
        <translation>keep LaTeX: the cells' commands stay, only what would never typeset is escaped; text only: every character as typed; % only: as earlier versions</translation>
    </message>
    <message id="automatisch">
        <source></source>
        <translation>automatic</translation>
    </message>
    <message id="immer">
        <source></source>
        <translation>always</translation>
    </message>
    <message id="nie">
        <source></source>
        <translation>never</translation>
    </message>
    <message id="Lange Tabelle:">
        <source></source>
        <translation>Long table:</translation>
    </message>
    <message id="Als longtable, die über Seiten umbricht; automatisch: wenn die Tabelle länger als eine Seite ist">
        <source></source>
        <translation>As a longtable that breaks across pages; automatic: when the table is longer than a page</translation>
    </message>
    <message id="Label:">
        <source></source>
        <translation>Label:</translation>
    </message>
    <message id="\label{...} nach der Beschriftung; Buchstaben, Ziffern und :-_.">
        <source></source>
        <translation>\label{...} after the caption; letters, digits and :-_.</translation>
    </message>
    <message id="Spalten wie im Blatt">
        <source></source>
        <translation>Columns as in the sheet</translation>
    </message>
    <message id="Jede Spalte so ausgerichtet, wie das Blatt sie zeigt: Zahlen rechts, Text links">
        <source></source>
        <translation>Each column aligned as the sheet shows it: numbers right, text left</translation>
    </message>
    <message id="Zeilenverbund (multirow)">
        <source></source>
        <translation>Merged rows (multirow)</translation>
    </message>
    <message id="Über Zeilen verbundene Zellen als \multirow, über ihnen zentriert">
        <source></source>
        <translation>Cells merged across rows as \multirow, centred over them</translation>
    </message>
    <message id="Farben übernehmen">
        <source></source>
        <translation>Keep colours</translation>
    </message>
    <message id="Hintergrund- und Schriftfarben der Zellen aus dem HTML (xcolor)">
        <source></source>
        <translation>The cells' background and text colours from the HTML (xcolor)</translation>
    </message>
    <message id="Unicode lassen">
        <source></source>
        <translation>Keep Unicode</translation>
    </message>
    <message id="Zeichen, die pdflatex nicht setzen kann, unverändert lassen, für LuaLaTeX und XeLaTeX">
        <source></source>
        <translation>Leave characters that pdflatex cannot typeset as they are, for LuaLaTeX and XeLaTeX</translation>
    </message>
    <message id="LaTeX-Code">
        <source></source>
        <translation>LaTeX code</translation>
    </message>
    <message id="LaTeX-Code der letzten Konvertierung">
        <source></source>
        <translation>LaTeX code of the last conversion</translation>
    </message>
    <message id="Meldung">
        <source></source>
        <translation>Status</translation>
    </message>
    <message id="Zellen kopieren, dann &quot;Zwischenablage konvertieren&quot; klicken.">
        <source></source>
        <translation>Copy cells in your spreadsheet, then click "Convert clipboard".</translation>
    </message>
    <message id="Die Zwischenablage enthält schon den LaTeX-Code; sie bleibt unverändert.">
        <source></source>
        <translation>The clipboard already holds the LaTeX code; it stays as it is.</translation>
    </message>
    <message id="Konvertiere %1 … (Esc bricht ab)">
        <source></source>
        <translation>Converting %1 … (Esc cancels)</translation>
    </message>
    <message id="Abgebrochen; die Zwischenablage bleibt unverändert.">
        <source></source>
        <translation>Cancelled; the clipboard stays as it is.</translation>
    </message>
    <message id="Zu wenig Speicher für diese Tabelle; die Zwischenablage ist unverändert.">
        <source></source>
        <translation>Not enough memory for this table; the clipboard is unchanged.</translation>
    </message>
    <message id="Eine Zeile ist länger als %1 MiB; die Zwischenablage ist unverändert.">
        <source></source>
        <translation>A row is longer than %1 MiB; the clipboard is unchanged.</translation>
    </message>
    <message id="Die Zwischenablage enthält keinen Text (etwa ein Bild oder nichts); sie bleibt unverändert.">
        <source></source>
        <translation>The clipboard holds no text (an image, perhaps, or nothing); it stays as it is.</translation>
    </message>
    <message id="Die Zwischenablage enthält keine Tabelle; sie bleibt unverändert.">
        <source></source>
        <translation>The clipboard holds no table; it stays as it is.</translation>
    </message>
    <message id="Breiter als die Zeile: auf die Zeile verkleinert.">
        <source></source>
        <translation>Wider than the line: shrunk to the line.</translation>
    </message>
    <message id="Breiter als die Zeile: in kleinerer Schrift geschrieben.">
        <source></source>
        <translation>Wider than the line: written in a smaller font.</translation>
    </message>
    <message id="Breiter als die Seite, auch in der kleinsten Schrift.">
        <source></source>
        <translation>Wider than the page, even in the smallest font.</translation>
    </message>
    <message id="Zu breit zum Verkleinern: breiter als die Seite.">
        <source></source>
        <translation>Too wide to shrink: wider than the page.</translation>
    </message>
    <message id="Breiter als die Zeile eines article; nicht verkleinert.">
        <source></source>
        <translation>Wider than an article's line; not shrunk.</translation>
    </message>
    <message id="Verkleinern:">
        <source></source>
        <translation>Shrink:</translation>
    </message>
    <message id="Eine Tabelle, die breiter als die Zeile ist, auf die Zeile verkleinern (adjustbox), eine longtable in kleinerer Schrift; automatisch: wenn sie breiter als die Zeile eines article aussieht">
        <source></source>
        <translation>Shrink a table wider than the line to the line (adjustbox), a longtable to a smaller font; automatic: where it looks wider than an article's line</translation>
    </message>
</context>
</TS>
