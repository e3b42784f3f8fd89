import { useEffect, useState } from 'react';
import { invoke } from '@/lib/ipc';
import { COMPANY_URL } from '@/lib/links';
import type { CompanyInfoDto } from '@/types/ipc';

export const defaultCompany: CompanyInfoDto = {
  name: 'Morlith',
  logo_url: '/morlith-logo.png',
  website_url: COMPANY_URL,
};

// The company card, asked for once; a card without a web site is ignored as a whole.
export function useCompanyInfo(): CompanyInfoDto {
  const [company, setCompany] = useState(defaultCompany);
  useEffect(() => {
    invoke<CompanyInfoDto | null>('get_company_info')
      .then((card) => {
        if (card && card.website_url) setCompany(card);
      })
      .catch((error: unknown) => console.error('Failed to fetch company info:', error));
  }, []);
  return company;
}
