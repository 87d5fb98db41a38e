// The printer tab's test page, laid out for the chosen number of characters per line.
export function centred(text: string, width: number): string {
  return ' '.repeat(Math.max(0, Math.floor((width - text.length) / 2))) + text;
}

export function labelRow(label: string, value: string, width: number): string {
  return label + ' '.repeat(Math.max(1, width - label.length - value.length)) + value;
}

export function testPageText(port: string, widthText: string, now: Date): string {
  const width = Number.parseInt(widthText, 10);
  const separator = '-'.repeat(width);
  return [
    centred('=== TEST PRINT ===', width),
    centred('Quilby', width),
    separator,
    labelRow('Port', port, width),
    labelRow('Lebar', `${width} karakter`, width),
    labelRow('Waktu', now.toLocaleString('id-ID'), width),
    separator,
    centred('Jika teks ini tercetak rapi', width),
    centred('printer sudah terkonfigurasi!', width),
    separator,
    '',
    '',
    '',
  ].join('\n');
}
