/*
 * Holds three RTF inputs, each paired with the describe() text expected after reading it. The
 * pairs show what reaches the document: alignment, bullets, text and the character properties
 * describeFormat() lists. Header tables, generator and info groups, pictures, hidden text,
 * bookmarks and field instructions leave nothing in the expected strings. Sizes are in half-points
 * and colours index the colour table, so the expected values are derived from the input rather
 * than copied from it.
 */
#pragma once

#include <QByteArray>

// RTF as common writers produce it, cut down to what a note holds but kept in their own style:
// their header tables, destinations, revision marks and line breaks.
namespace richtext::samples {

// WordPad (RichEdit 8): toggles rather than groups, \pntext bullets, \'hh text in code page
// 1252, a metafile picture.
inline const QByteArray wordPad = QByteArrayLiteral(
    R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fnil\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}}
{\colortbl ;\red255\green0\blue0;\red0\green77\blue187;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\qc\b\f0\fs28\lang9 Kitchen inventory\b0\fs22\par

\pard\sa200\sl276\slmult1 Bought at the caf\'e9 for 12 \'80, \i still under warranty\i0 .\par
\cf1\ul Receipt\ulnone  in the drawer\cf0 , \strike old\strike0  new.\par

\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-360\li720\sa200\sl276\slmult1\f2\fs20 Toaster\par
{\pntext\f1\'B7\tab}Kettle\par

\pard\sa200\sl276\slmult1\qr\f0\fs22 Total: \u8364?\u8364? 40{\pict{\*\picprop}\wmetafile8\picw529\pich529\picwgoal300\pichgoal300 
0100090000035000000000002700000000000400000003010800050000000b0200000000050000
000c02120012000400000004010d00}\par
\pard\sa200\sl276\slmult1\cf2\highlight1 Blue\cf0\highlight0  and x\super 2\nosupersub  and H\sub 2\nosupersub O\par
}
)");

inline const char* const wordPadDescribed =
    "centre: [b,f=Calibri,pt=14]Kitchen inventory\n"
    "left: [f=Calibri,pt=11]Bought at the café for 12 €, |[i,f=Calibri,pt=11]still under "
    "warranty|[f=Calibri,pt=11].\n"
    "left: [u,f=Calibri,pt=11,fg=#ff0000]Receipt|[f=Calibri,pt=11,fg=#ff0000] in the drawer|"
    "[f=Calibri,pt=11], |[s,f=Calibri,pt=11]old|[f=Calibri,pt=11] new.\n"
    "left •: [f=Arial,pt=10]Toaster\n"
    "left •: [f=Arial,pt=10]Kettle\n"
    "right: [f=Calibri,pt=11]Total: €€ 40\n"
    "left: [f=Calibri,pt=11,fg=#004dbb,bg=#ff0000]Blue|[f=Calibri,pt=11] and x|"
    "[f=Calibri,pt=11,sup]2|[f=Calibri,pt=11] and H|[f=Calibri,pt=11,sub]2|[f=Calibri,pt=11]O";

// LibreOffice Writer 7: a group per run, \u with \'hh fallbacks, \listtext bullets, a style
// sheet, list tables, page styles and a hyperlink field.
inline const QByteArray libreOffice = QByteArrayLiteral(
    R"({\rtf1\ansi\deff4\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\fnil\fprq2\fcharset0 OpenSymbol{\*\falt Arial Unicode MS};}{\f6\fnil\fprq2\fcharset0 Noto Sans CJK SC;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;}
{\stylesheet{\s0\snext0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang2057 Normal;}
{\*\cs15\snext15\loch\f5\hich\af5\dbch\af5 Bullets;}
}{\*\listtable{\list\listtemplateid1
{\listlevel\levelnfc23\leveljc0\levelstartat1\levelfollow0{\leveltext \'01\u8226 ?;}{\levelnumbers;}\f5\rtlch\af5\ltrch\f5\fi-360\li720}\listid1}
}{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr2024\mo3\dy5\hr10\min12}{\revtim\yr2024\mo3\dy5\hr10\min14}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab709
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\pgdscnxt0 Default Page Style;}}
\formshade{\*\pgdscno0}\paperh16838\paperw11906\margl1134\margr1134\margt1134\margb1134\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang2057\qc\widctlpar\hyphpar0\ltrpar{\b\loch\f4 Living room}
\par \pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang2057\qj\widctlpar\hyphpar0\ltrpar{\loch
Sofa from the caf\u233\'e9 shop, 450 \u8364\'80 \u8211\'96 }{\i\loch bought }{\ul\ulc0\loch in }{\cf3\loch red}{\loch , and }{\super\loch 2}{\loch  cushions.}
\par \pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang2057\ql\widctlpar\hyphpar0\ltrpar\fi-360\li720\ls1{\listtext\pard\plain \u8226\'95\tab}\ilvl0\ls1 {\loch
Lamp}
\par \pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang2057\ql\widctlpar\hyphpar0\ltrpar\fi-360\li720\ls1{\listtext\pard\plain \u8226\'95\tab}\ilvl0\ls1 {\highlight4\loch
Rug}
\par \pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang2057\ql\widctlpar\hyphpar0\ltrpar{\field{\*\fldinst HYPERLINK "https://example.org/" }{\fldrslt {\cf2\ul\ulc0\loch
Manual}}}{\loch  online}
\par }
)");

inline const char* const libreOfficeDescribed =
    "centre: [b,f=Liberation Sans,pt=12]Living room\n"
    "justify: [f=Liberation Serif,pt=12]Sofa from the café shop, 450 € – |"
    "[i,f=Liberation Serif,pt=12]bought |[u,f=Liberation Serif,pt=12]in |"
    "[f=Liberation Serif,pt=12,fg=#ff0000]red|[f=Liberation Serif,pt=12], and |"
    "[f=Liberation Serif,pt=12,sup]2|[f=Liberation Serif,pt=12] cushions.\n"
    "left •: [f=Liberation Serif,pt=12]Lamp\n"
    "left •: [f=Liberation Serif,pt=12,bg=#ffff00]Rug\n"
    "left: [u,f=Liberation Serif,pt=12,fg=#0000ff]Manual|[f=Liberation Serif,pt=12] online";

// Word: panose and Cyrillic fonts, the list table with \listtext in the Symbol font, a field,
// bookmarks, hidden text and theme data.
inline const QByteArray word = QByteArrayLiteral(
    R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff31507\deff0\stshfdbch31505\stshfloch31506\stshfhich31506\stshfbi31507\deflang2057\deflangfe2057\themelang2057\themelangfe0\themelangcs0{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f3\fbidi \froman\fcharset2\fprq2{\*\panose 05050102010706020507}Symbol;}
{\f10\fbidi \fnil\fcharset2\fprq2{\*\panose 05000000000000000000}Wingdings;}{\f37\fbidi \fswiss\fcharset0\fprq2{\*\panose 020f0502020204030204}Calibri;}{\f38\fbidi \fswiss\fcharset204\fprq2 Calibri Cyr;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;\red255\green255\blue255;\red0\green0\blue128;}
{\*\defchp \fs22\loch\af31506\hich\af31506\dbch\af31505 }{\*\defpap \ql \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 }
{\stylesheet{\ql \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af31507\afs22\alang1025 \ltrch\fcs0 \fs22\lang2057\langfe2057\loch\f31506\hich\af31506\dbch\af31505\cgrid\langnp2057\langfenp2057 \snext0 \sqformat \spriority0 Normal;}}
{\*\listtable{\list\listtemplateid-1{\listlevel\levelnfc23\levelnfcn23\leveljc0\leveljcn0\levelfollow0\levelstartat1\lvltentative\levelspace0\levelindent0{\leveltext\leveltemplateid134807553\'01\u-3913 ?;}{\levelnumbers;}\f3\fbias0 \fi-360\li720\lin720 }{\listname ;}\listid1}}
{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}
{\info{\title Inventory}{\author A User}{\operator A User}{\creatim\yr2024\mo2\dy1\hr9\min5}{\version1}{\edmins1}{\nofpages1}}
{\*\xmlnstbl {\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}\paperw11906\paperh16838\margl1440\margr1440\margt1440\margb1440\gutter0\ltrsect 
{\*\rsidtbl \rsid1\rsid2}{\mmathPr\mmathFont34\mbrkBin0}
\pard\plain \ltrpar\qc \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af31507\afs22\alang1025 \ltrch\fcs0 \fs22\lang2057\langfe2057\loch\af31506\hich\af31506\dbch\af31505\cgrid\langnp2057\langfenp2057 {\rtlch\fcs1 \af31507 \ltrch\fcs0 \b\f37\fs32\cf9\insrsid1 Garage}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\insrsid1 \par }
\pard \ltrpar\ql \fi-360\li720\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\ls1\adjustright\rin0\lin720\itap0 {\listtext\pard\plain\ltrpar \rtlch\fcs1 \af31507 \ltrch\fcs0 \f3\fs22\insrsid1 \loch\af3\dbch\af31505\hich\f3 \'b7\tab}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\insrsid1 Drill }{\field{\*\fldinst {\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\insrsid1  HYPERLINK "https://example.com/drill" }}{\fldrslt {\rtlch\fcs1 \af31507 \ltrch\fcs0 \cs15\f37\ul\cf2\insrsid1 manual}}}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\insrsid1 \par }
\pard \ltrpar\ql \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 {\rtlch\fcs1 \af31507 \ltrch\fcs0 \f38\lang1049\langfe2057\langnp1049\insrsid1 \'cf\'eb\'e8\'f2\'ea\'e0}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\insrsid1  \u8470\'b9 5{\*\bkmkstart note}{\*\bkmkend note}}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\v\insrsid1 hidden}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \f37\insrsid1 
\par }{\*\themedata 504b030414000600080000002100e9de0fbfff0000001c020000130000005b436f6e74656e745f54797065735d2e786d6cac91cb4ec3301045f7}
{\*\datastore 0105000002000000180000004d73786d6c322e534158584d4c5265616465722e362e3000000000000000000000060000}}
)");

inline const char* const wordDescribed =
    "centre: [b,f=Calibri,pt=16,fg=#000080]Garage\n"
    "left •: [f=Calibri,pt=11]Drill |[u,f=Calibri,pt=11,fg=#0000ff]manual\n"
    "left: [f=Calibri Cyr,pt=11]Плитка|[f=Calibri,pt=11] № 5";

}  // namespace richtext::samples
