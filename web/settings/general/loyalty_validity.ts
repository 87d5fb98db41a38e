// How long earned points stay valid: the five choices of the loyalty tab, the days each stores
// (from the computer's local date) and the choice a stored number shows as.
export type ValidityChoice = 'next_year_end' | 'this_year_end' | 'months_12' | 'months_6' | 'never';

const DAY_MS = 86_400_000;
const NEAR_DAYS = 60;

/** Whole days from now until 31 December of this year plus `years`, rounded up. */
function daysToYearEnd(now: Date, years: number): number {
  const end = new Date(now.getFullYear() + years, 11, 31);
  return Math.ceil((end.getTime() - now.getTime()) / DAY_MS);
}

export function daysFor(choice: ValidityChoice, now: Date): number {
  switch (choice) {
    case 'next_year_end':
      return daysToYearEnd(now, 1);
    case 'this_year_end':
      return Math.max(30, daysToYearEnd(now, 0));
    case 'months_12':
      return 365;
    case 'months_6':
      return 180;
    case 'never':
      return 0;
  }
}

export function choiceFor(days: number, now: Date): ValidityChoice {
  if (days === 0) return 'never';
  if (days === 365) return 'months_12';
  if (days === 180) return 'months_6';
  if (Math.abs(days - daysFor('next_year_end', now)) <= NEAR_DAYS) return 'next_year_end';
  if (Math.abs(days - daysFor('this_year_end', now)) <= NEAR_DAYS) return 'this_year_end';
  return 'months_12';
}

export interface ValidityOption {
  choice: ValidityChoice;
  label: string;
  description: string;
}

/** The year-end descriptions name this year and the next, so they stay true every year. */
export function validityOptions(now: Date): ValidityOption[] {
  const year = now.getFullYear();
  return [
    { choice: 'next_year_end', label: 'Akhir tahun berikutnya', description: `Poin ${year} hangus 31 Des ${year + 1}` },
    { choice: 'this_year_end', label: 'Akhir tahun berjalan', description: `Poin ${year} hangus 31 Des ${year}` },
    {
      choice: 'months_12',
      label: '12 bulan dari tanggal dapat',
      description: 'Setiap poin hangus 12 bulan setelah didapat',
    },
    {
      choice: 'months_6',
      label: '6 bulan dari tanggal dapat',
      description: 'Setiap poin hangus 6 bulan setelah didapat',
    },
    { choice: 'never', label: 'Tidak kadaluarsa', description: 'Poin berlaku selamanya' },
  ];
}
