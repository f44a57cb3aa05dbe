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
        <translation>Qt's options, such as -platform, -display and -style, work as for every Qt program.</translation>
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
</context>
</TS>
