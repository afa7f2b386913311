<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary -->
<!-- A small German translation of Kestrum for the translation tests: texts of the string table,
     of the menus and of the windows, one format whose translation asks for other arguments. -->
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>Strings</name>
    <message>
        <source>Filter (Ctrl+L)</source>
        <translation>Filtern (Strg+L)</translation>
    </message>
    <message>
        <source>%d of %d processes</source>
        <translation>%d von %d Prozessen</translation>
    </message>
    <message>
        <source>%d processes</source>
        <translation>%s Prozesse</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Refresh	Ctrl+N</source>
        <translation>Aktualisieren	Ctrl+N</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>CAboutDialog</name>
    <message>
        <source>About Kestrum</source>
        <translation>Über Kestrum</translation>
    </message>
</context>
</TS>
