#pragma once

#include <QString>

namespace quorvel {

// Check digits and display forms of the taxpayer identifiers: the state
// registration of QX (13 digits), the CNPJ (14 characters, letters A to Z
// allowed in the first twelve), the CPF (11 digits) and the NF-e access key
// (44 digits).
//
// All routines are pure functions of their arguments. None shows a message and
// none throws: malformed input (empty, short, long, letters where digits
// belong, characters outside ASCII) simply yields "invalid". Only the ASCII
// digits 0 to 9 count as digits.

// State registration of QX: 13 digits after trimming, not all zeros, with the
// check digits at positions 12 and 13.
bool ChecaInscQX(const QString &inscricao);

// CNPJ, masked or not, letters in upper or lower case. Positions 1 to 12 are
// digits or letters (value = character code - 48), positions 13 and 14 decimal
// check digits (modulus 11).
bool TestaCNPJAlfanumerico(const QString &cnpj);

// Same as TestaCNPJAlfanumerico.
bool TestaCgc(const QString &cnpj);

// CPF, masked or not: 11 digits, not one digit repeated, two check digits.
bool TestaCPF(const QString &cpf);

// NF-e access key: exactly 44 digits (no trimming, no mask), never 15 zeros in
// a row, last digit the modulus-11 check digit of the first 43.
bool TestaChaveNFe(const QString &chave);

// True when the trimmed text is one decimal digit written n times.
bool RetornaDigitosReplicados(const QString &texto, int n);

// The text without mask characters: only ASCII letters, decimal digits and the
// decimal separator (",") remain.
QString TiraMascara(const QString &texto);

// "12345678/0001-95" from a 14-character CNPJ; any other length is returned
// unchanged.
QString FormataCNPJ(const QString &cnpj);

// "123456789-0123" from a 13-character registration when the state code is
// "QX"; otherwise the registration unchanged.
QString FormataINSC(const QString &inscricao, const QString &uf);

} // namespace quorvel
