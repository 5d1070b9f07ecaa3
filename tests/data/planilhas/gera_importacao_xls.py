#!/usr/bin/python3
# Writes importacao_20.xls, an Excel 97-2003 workbook of stock items for a
# purpose-20 declaration, used by the spreadsheet import tests: numbers as
# number cells (one with a thousands format), codes as texts, a surplus
# column, and a blank row before a row that must not be imported.
# Needs python3-xlwt: /usr/bin/python3 gera_importacao_xls.py
import os
import xlwt

milhar = xlwt.easyxf(num_format_str='#,##0.00')

livro = xlwt.Workbook(encoding='utf-8')
itens = livro.add_sheet('Estoque 2023')
titulos = ['CD_SPED', 'CD_NCM', 'CD_EAN13', 'DS_PRODMERC', 'TP_UNIDADE', 'QT_PRODMERC',
           'VR_ICMS_TOTAL_RESTITUIR', 'VR_FEM', 'Observação']
for c, titulo in enumerate(titulos):
    itens.write(0, c, titulo)
linhas = [
    ['SP-001', '22030000', '7891234567895', 'Cerveja lata 350ml', 'UN', 24, 1234.5, 0.3, 'conferido'],
    ['SP-002', '17019900', '', 'Açúcar cristal 1 kg', 'PÇ', 1.5, 10, 0, ''],
]
for l, linha in enumerate(linhas, start=1):
    for c, valor in enumerate(linha):
        if valor == '':
            continue
        itens.write(l, c, valor, milhar if c == 6 else xlwt.Style.default_style)
# Row 5 comes after a blank row 4: it is not an item.
itens.write(4, 0, 'TOTAL')
itens.write(4, 6, 1244.5)

livro.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'importacao_20.xls'))
